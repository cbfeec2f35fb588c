/*
 * Provides a line-items window configured by a Definicao: search criteria and date ranges, eight
 * pickers held in m_seletores, the import of distributor files, form-building helpers, and a
 * closing sequence. Import runs this way: aImportarExecute picks a file, stores it in
 * m_arquivoImportar and triggers the action for the chosen filter; that action hands the file to
 * importarArquivo; importarCom then posts any pending line, settles the supplier, reads the file
 * and runs the import with a preview. For closing, perguntarFechar records the answer about
 * closing documents in m_respostaFecharDocumentos, and podeFechar reads and clears it, then closes
 * the documents of the listed lines when the answer was Sim.
 */
#include "forms/Itens.h"

#include "forms/Janelas.h"

#include "forms/Catalogos.h"
#include "forms/Importar.h"
#include "widgets/DBControls.h"
#include "forms/Edicao.h"
#include "widgets/MDBGrid.h"
#include "forms/Produto.h"

#include "data/Consultas.h"
#include "data/ModuloDados.h"
#include "data/Rotinas.h"
#include "base/Prompt.h"
#include "data/RegrasNotaItem.h"
#include "base/Ui.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

#include <tuple>

TfItens::TfItens(TdmA &dm, RecordSet &rs, const Definicao &d, QWidget *parent)
    : TfCadastro(dm, d.nome, rs, parent)
    , m_definicao(d)
{
    setWindowTitle(d.titulo);

    // The distributor files, one action a kind, run by "Importar..." on the
    // file it chose.
    comShift = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); };
    const auto importacao = [this](QAction *&acao, const char *nome, distribuidor::Tipo tipo) {
        acao = new QAction(distribuidor::NomeTipo(tipo), this);
        acao->setObjectName(QString::fromLatin1(nome));
        connect(acao, &QAction::triggered, this, [this, tipo] {
            // std::exchange empties m_arquivoImportar before importing, so a trigger that follows
            // without a newly chosen file does nothing.
            if (!m_arquivoImportar.isEmpty()) {
                importarArquivo(tipo, std::exchange(m_arquivoImportar, QString()));
            }
        });
    };
    importacao(aImportarLumentra, "aImportarLumentra", distribuidor::Tipo::Lumentra);
    importacao(aImportarDistrib, "aImportarDistrib", distribuidor::Tipo::Distrib);
    importacao(aImportarSIC, "aImportarSIC", distribuidor::Tipo::Sic);
    importacao(aImportarTransbanca, "aImportarTransbanca", distribuidor::Tipo::Transbanca);

    painel = new TPainelPesquisa(*this, d.titulo, d.tabela);
    aContar = painel->aContar;
    aPesquisa = painel->aPesquisa;

    // --- Search tab ------------------------------------------------------------------------------
    painel->adicionarCriterios(criteriosPesquisa(d.nome));
    // Looks up edits created by criteriosPesquisa by name: "e" + d.objeto + suffix, e.g.
    // "CodigoDe".
    const auto documento = [this, &d](const char *sufixo) {
        return painel->edit(QStringLiteral("e") + d.objeto + QString::fromLatin1(sufixo));
    };
    eDocumentoCodigoDe = documento("CodigoDe");
    eDocumentoCodigoAte = documento("CodigoAte");
    eDocumentoCodigofDe = documento("CodigofDe");
    eDocumentoCodigofAte = documento("CodigofAte");
    painel->ligarProdutoEEdicao(*this);
    painel->ligarCatalogos(*this);
    const QDate hoje = dm.sessao.Data.isValid() ? dm.sessao.Data : QDate::currentDate();
    // coluna "E.LANCAMENTO" with p "LANCAMENTO" gives "E.LANCAMENTO >= :LANCAMENTO_DE " and
    // "E.LANCAMENTO <= :LANCAMENTO_ATE ".
    const auto datas = [&](const QString &rotulo, const QString &objeto, const QString &coluna, const QString &p) {
        return painel->adicionarDatas(rotulo, objeto, hoje, QStringLiteral("%1 >= :%2_DE ").arg(coluna, p),
                                      p + QStringLiteral("_DE"), QStringLiteral("%1 <= :%2_ATE ").arg(coluna, p),
                                      p + QStringLiteral("_ATE"));
    };
    documentoEmissao = datas(d.rotulo + QStringLiteral(" Emissão"), d.objeto + QStringLiteral("Emissao"),
                             d.alias + QStringLiteral(".EMISSAO"), d.prefixo + QStringLiteral("_EMISSAO"));
    lancamento = datas(QStringLiteral("Lan&çamento"), QStringLiteral("Lancamento"), QStringLiteral("E.LANCAMENTO"),
                       QStringLiteral("LANCAMENTO"));
    recolhimento = datas(QStringLiteral("Recolhi&mento"), QStringLiteral("Recolhimento"), QStringLiteral("E.RECOLHIMENTO"),
                         QStringLiteral("RECOLHIMENTO"));

    // --- Actions ---------------------------------------------------------------------------------
    aFornecedor = novoSeletor("aFornecedor", QStringLiteral("F5"), QStringLiteral("Fornecedor"), QKeySequence(Qt::Key_F5));
    aProduto = novoSeletor("aProduto", QStringLiteral("F6"), QStringLiteral("Produto"), QKeySequence(Qt::Key_F6));
    aEdicao = novoSeletor("aEdicao", QStringLiteral("F7"), QStringLiteral("Edição"), QKeySequence(Qt::Key_F7));
    aAutor = novoSeletor("aAutor", QStringLiteral("F8"), QStringLiteral("Autor"), QKeySequence(Qt::Key_F8));
    aAssunto = novoSeletor("aAssunto", QStringLiteral("F10"), QStringLiteral("Assunto"), QKeySequence(Qt::Key_F10));
    QAction *aDocumento = novoSeletor(d.acao, d.tecla, d.dica, d.atalho);
    aEditora = novoSeletor("aEditora", QStringLiteral("Ctrl E"), QStringLiteral("Editora"),
                           QKeySequence(Qt::CTRL | Qt::Key_E));
    aGrupo = novoSeletor("aGrupo", QStringLiteral("Ctrl G"), QStringLiteral("Grupo"), QKeySequence(Qt::CTRL | Qt::Key_G));

    // A picker whose copy is missing only fills the search criteria.
    const auto se = [](const Copia &c, QStringList campos) { return c ? campos : QStringList(); };
    // A catalogue gets a copy function only when d.catalogosNaLinha is set; otherwise its field
    // list is empty, so focused record fields never take that catalogue's choice.
    const auto catalogo = [&d, se](const char *tabela) {
        const QString t = QString::fromLatin1(tabela);
        const QStringList campos = {t + QStringLiteral("_CODIGO"), t + QStringLiteral("_NOME")};
        Copia copia;
        if (d.catalogosNaLinha) {
            copia = [t](RecordSet &l, const RecordSet &o) { return CatalogoNoItem(l, o, t); };
        }
        return std::make_pair(se(copia, campos), copia);
    };
    const auto [camposAutor, copiaAutor] = catalogo("AUTOR");
    const auto [camposAssunto, copiaAssunto] = catalogo("ASSUNTO");
    const auto [camposEditora, copiaEditora] = catalogo("EDITORA");
    const auto [camposGrupo, copiaGrupo] = catalogo("GRUPO");
    const QString codigoDocumento = d.prefixo + QStringLiteral("_CODIGO");
    // Entries must stay in the order of the Catalogo enum, because escolher indexes by it and the
    // line below addresses m_seletores[Documento].
    m_seletores = {
        {aFornecedor,
         [this]() -> TfCadastro * { return criarCadastro(QStringLiteral("fFornecedor"), this->dm()); },
         dm.cdsFornecedor,
         "FORNECEDOR_CODIGO",
         se(d.copiarFornecedor,
            {QStringLiteral("FORNECEDOR_CODIGO"), QStringLiteral("FORNECEDOR_NOME"), QStringLiteral("FORNECEDOR_CODIGOF")}),
         d.copiarFornecedor,
         {eFornecedorDe, eFornecedorAte},
         {}},
        {aProduto,
         [this]() -> TfCadastro * { return new TfProduto(this->dm()); },
         dm.cdsProduto,
         "PRODUTO_CODIGO",
         se(d.copiarProduto,
            {QStringLiteral("PRODUTO_CODIGO"), QStringLiteral("PRODUTO_NOME"), QStringLiteral("PRODUTO_CODIGOF")}),
         d.copiarProduto,
         {eProdutoCodigoDe, eProdutoCodigoAte},
         {eProdutoCodigofDe, eProdutoCodigofAte},
         eProdutoNome,
         "NOME"},
        {aEdicao,
         [this]() -> TfCadastro * { return new TfEdicao(this->dm()); },
         dm.cdsEdicao,
         "EDICAO_CODIGO",
         se(d.copiarEdicao,
            {QStringLiteral("EDICAO_CODIGO"), QStringLiteral("EDICAO_CODIGOF"), QStringLiteral("TITULO_CAPA")}),
         d.copiarEdicao,
         {eEdicaoCodigoDe, eEdicaoCodigoAte},
         {eEdicaoCodigofDe, eEdicaoCodigofAte},
         eEdicaoTituloCapa,
         "TITULO_CAPA"},
        {aAutor,
         [this]() -> TfCadastro * { return new TfAutor(this->dm()); },
         dm.cdsAutor,
         "AUTOR_CODIGO",
         camposAutor,
         copiaAutor,
         {eAutorDe, eAutorAte},
         {}},
        {aAssunto,
         [this]() -> TfCadastro * { return new TfAssunto(this->dm()); },
         dm.cdsAssunto,
         "ASSUNTO_CODIGO",
         camposAssunto,
         copiaAssunto,
         {eAssuntoDe, eAssuntoAte},
         {}},
        {aDocumento,
         d.janela,
         d.documentos,
         nullptr,
         {codigoDocumento, d.prefixo + QStringLiteral("_CODIGOF")},
         d.copiarDocumento,
         {eDocumentoCodigoDe, eDocumentoCodigoAte},
         {eDocumentoCodigofDe, eDocumentoCodigofAte}},
        {aEditora,
         [this]() -> TfCadastro * { return new TfEditora(this->dm()); },
         dm.cdsEditora,
         "EDITORA_CODIGO",
         camposEditora,
         copiaEditora,
         {eEditoraDe, eEditoraAte},
         {}},
        {aGrupo,
         [this]() -> TfCadastro * { return new TfGrupo(this->dm()); },
         dm.cdsGrupo,
         "GRUPO_CODIGO",
         camposGrupo,
         copiaGrupo,
         {eGrupoDe, eGrupoAte},
         {}},
    };
    // The document's picker opens on the line's document code.
    m_codigoDocumento = codigoDocumento.toLatin1();
    // campoCodigo keeps only a pointer, so the bytes live in the member m_codigoDocumento for the
    // window's lifetime; a local QByteArray would leave the pointer dangling.
    m_seletores[Documento].campoCodigo = m_codigoDocumento.constData();
    for (int i = 0; i < m_seletores.size(); ++i) {
        connect(m_seletores[i].acao, &QAction::triggered, this, [this, i] { escolher(static_cast<Catalogo>(i)); });
    }

    m_formulario = new QFormLayout(tsFormulario);

    // Tall enough for the whole form on a common screen.
    resize(820, 700);
}

void TfItens::definirImportacao(const QString &nomePadrao, const QString &extensaoTransbanca)
{
    m_nomeImportacao = nomePadrao;
    m_extensaoTransbanca = extensaoTransbanca;
}

void TfItens::aImportarExecute()
{
    const QStringList filtros = {QStringLiteral("Lumentra (*.csv *.txt)"), QStringLiteral("Distrib (*.txt)"),
                                 QStringLiteral("SIC (*.rtx)"),
                                 QStringLiteral("Transbanca (*.%1)").arg(m_extensaoTransbanca)};
    QAction *const acoes[] = {aImportarLumentra, aImportarDistrib, aImportarSIC, aImportarTransbanca};
    // The dialog opens in the configured documents folder with the default name set by
    // definirImportacao already selected.
    QFileDialog dialogo(this, QStringLiteral("Importar"), dm().config.PastaDocumentos, QString());
    dialogo.setObjectName(QStringLiteral("dlgImportar"));
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setNameFilters(filtros);
    dialogo.selectNameFilter(filtros.first());
    dialogo.setDefaultSuffix(QStringLiteral("txt"));
    dialogo.selectFile(m_nomeImportacao);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) {
        return;
    }
    m_arquivoImportar = dialogo.selectedFiles().first();
    // The position of the chosen filter picks the action: "SIC (*.rtx)" at index 2 triggers
    // aImportarSIC, and an unmatched filter (indexOf returns -1) falls back to index 0, Lumentra.
    acoes[std::max<qsizetype>(0, filtros.indexOf(dialogo.selectedNameFilter()))]->trigger();
}

std::optional<FornecedorArquivo> TfItens::fornecedorDoArquivo(distribuidor::Tipo tipo)
{
    const bool shift = comShift && comShift();
    // A Lumentra file without Shift needs no supplier, so the result is nullopt.
    if (tipo == distribuidor::Tipo::Lumentra && !shift) {
        return std::nullopt; // each line names its supplier
    }
    const QVector<FornecedorArquivo> doTipo = FornecedoresDoTipo(dm(), tipo);
    // When exactly one supplier of that kind exists and Shift is not held, it is used without
    // asking.
    if (doTipo.size() == 1 && !shift) {
        return doTipo.first();
    }
    // None, several, or Shift: the user picks one in the suppliers' window.
    int codigo = 0;
    if (std::unique_ptr<TfCadastro> janela{criarCadastro(QStringLiteral("fFornecedor"), dm())}) {
        const TRegistrosDeVolta volta(janela->registros());
        mostrarModal(*janela);
        janela.reset();
        // escolha holds the row left chosen in the suppliers' window, if any; with none, codigo
        // stays 0.
        if (const auto escolha = volta.escolha()) {
            codigo = escolha->codigo;
        }
    }
    // A code below 1, or a code that matches no supplier, raises the error.
    auto escolhido = codigo >= 1 ? FornecedorDoCodigo(dm(), codigo) : std::nullopt;
    if (!escolhido) {
        throw Erro(QStringLiteral("Não selecionou fornecedor"));
    }
    return escolhido;
}

void TfItens::importarCom(distribuidor::Tipo tipo, const QString &arquivo, const Importar &importar)
{
    executar([&] {
        RecordSet &rs = registros();
        // Any line being edited or inserted is posted first, so the import starts from a set in
        // browse state.
        if (rs.state() != DataState::Browse) {
            rs.post();
        }
        // The supplier is settled before the file is read, so a refused choice stops the import
        // without reading the file.
        const std::optional<FornecedorArquivo> fornecedor = fornecedorDoArquivo(tipo);
        const QByteArray dados = LerArquivo(arquivo);
        std::optional<QString> resumo;
        {
            LegendaGuardada legenda(this);
            const auto previa = [this, &legenda](RecordSet &importar) {
                // The window's own caption is restored while the preview is up, replacing the
                // progress text.
                legenda.restaurar();
                if (previaImportacao) {
                    return previaImportacao(importar);
                }
                TfImportar janela(importar, this);
                return janela.exec() == QDialog::Accepted;
            };
            // An empty resumo ends the import here, with no tab switch and no message.
            resumo = importar(fornecedor, dados, previa, [&legenda](const QString &texto) { legenda.mostrar(texto); });
        }
        if (!resumo) {
            return;
        }
        pcCadastro->setCurrentWidget(tsLista);
        if (dm().prompt()) {
            dm().prompt()->informacao(QStringLiteral("Importar"), *resumo);
        }
    });
}

void TfItens::escolher(Catalogo c)
{
    TfCadastro::escolher(m_seletores[c]);
}

bool TfItens::colarNaPesquisa()
{
    for (const Seletor &s : std::as_const(m_seletores)) {
        if (preencherPesquisa(s)) {
            return true;
        }
    }
    return false;
}

// Builds one form row out of several bound edits, each named "dbe" plus its field, with an
// optional inline label; NOME fields and TITULO_CAPA get stretch 3 and the others stretch 1.
QHBoxLayout *TfItens::linha(const QString &rotulo, std::initializer_list<Campo> campos)
{
    auto *caixa = new QWidget(tsFormulario);
    auto *h = new QHBoxLayout(caixa);
    h->setContentsMargins(0, 0, 0, 0);
    TDBEdit *primeiro = nullptr;
    for (const Campo &c : campos) {
        auto *e = new TDBEdit(caixa);
        const QString campo = QString::fromLatin1(c.nome);
        e->setObjectName(QStringLiteral("dbe") + campo);
        e->setDataField(&registros(), campo);
        e->setPrompt(dm().prompt());
        e->setToolTip(c.dica);
        if (!c.rotulo.isEmpty()) {
            auto *l = new QLabel(c.rotulo, caixa);
            l->setBuddy(e);
            h->addWidget(l);
        }
        h->addWidget(e, campo.endsWith(QLatin1String("NOME")) || campo == u"TITULO_CAPA" ? 3 : 1);
        // primeiro keeps the first edit, which becomes the buddy of the row's form label.
        primeiro = primeiro ? primeiro : e;
    }
    m_formulario->addRow(rotulo, caixa);
    if (auto *l = qobject_cast<QLabel *>(m_formulario->labelForField(caixa))) {
        l->setBuddy(primeiro);
    }
    // The row's layout is returned so a caller can append more widgets, as
    // adicionarTipoRecolhimento does.
    return h;
}

TDBComboBox *TfItens::adicionarTipoRecolhimento(QHBoxLayout *linha)
{
    auto *cb = new TDBComboBox(tsFormulario);
    cb->setObjectName(QStringLiteral("dbcbTipoRecolhimento"));
    cb->setItems({QStringLiteral("Parcial"), QStringLiteral("Total")});
    cb->setDataField(&registros(), QStringLiteral("TIPO_RECOLHIMENTO"));
    cb->setPrompt(dm().prompt());
    auto *tipo = new QLabel(QStringLiteral("&Tipo Recolhimento"), tsFormulario);
    tipo->setBuddy(cb);
    linha->addWidget(tipo);
    linha->addWidget(cb, 1);
    return cb;
}

// Found columns take successive positions starting at 0, and missing names are skipped.
void TfItens::ordenarColunas(std::initializer_list<const char *> colunas)
{
    int posicao = 0;
    for (const char *n : colunas) {
        const int c = dbgLista->colunaDoCampo(QString::fromLatin1(n));
        if (c >= 0) {
            dbgLista->moverColuna(c, posicao++);
        }
    }
}

void TfItens::showEvent(QShowEvent *event)
{
    // Always opens empty: the next line starts from the values last saved.
    // (A window brought back from the task bar keeps its lines.)
    RecordSet &rs = registros();
    // The set is closed only on a non-spontaneous show, while browsing and with no pending
    // changes; a pending edit or unapplied change keeps the lines.
    if (!event->spontaneous() && rs.state() == DataState::Browse && rs.changeCount() == 0) {
        rs.close();
    }
    TfCadastro::showEvent(event);
    if (TDBEdit *e = edit(m_definicao.prefixo + QStringLiteral("_CODIGO"))) {
        e->setFocus();
    }
}

bool TfItens::perguntarFechar()
{
    // Every question first: Cancelar on the last one leaves everything as
    // it was, the pending changes too.
    if (!TfCadastro::perguntarFechar()) {
        return false;
    }
    RecordSet &rs = registros();
    // No question is asked when the configuration member says no, there are no lines, or there is
    // no prompt: the answer is recorded as Nao.
    if (!(dm().config.*m_definicao.fechar) || !rs.active() || rs.isEmpty() || !dm().prompt()) {
        m_respostaFecharDocumentos = Prompt::Nao;
        return true;
    }
    const int resposta = dm().prompt()->mensagem(m_definicao.tituloFechar, m_definicao.perguntaFechar,
                                                 Prompt::Icone::Pergunta, Prompt::Sim | Prompt::Nao | Prompt::Cancelar);
    // Cancelar, or any answer that is neither Sim nor Nao, forgets every answer and keeps the
    // window open.
    if (resposta != Prompt::Sim && resposta != Prompt::Nao) {
        esquecerRespostas();
        return false;
    }
    m_respostaFecharDocumentos = resposta;
    return true;
}

void TfItens::esquecerRespostas()
{
    TfCadastro::esquecerRespostas();
    m_respostaFecharDocumentos.reset();
}

bool TfItens::podeFechar()
{
    // An answer already recorded by an earlier perguntarFechar is used; otherwise the questions
    // are asked now. The answer is cleared after reading, so the next close asks again.
    if (!m_respostaFecharDocumentos && !perguntarFechar()) {
        return false;
    }
    const bool fecharDocumentos = m_respostaFecharDocumentos == Prompt::Sim;
    m_respostaFecharDocumentos.reset();
    // "Aplicar?" answered above; a save the server refuses keeps the window.
    if (!TfCadastro::podeFechar()) {
        // If the base refuses, every answer is forgotten so the next attempt asks all the
        // questions again.
        esquecerRespostas();
        return false;
    }
    RecordSet &rs = registros();
    if (!fecharDocumentos || !rs.active() || rs.isEmpty()) {
        return true;
    }
    // Only the documents of the lines shown here: every other stays as it is.
    QList<int> documentos;
    // The prefix_ID value of every line is collected by index, covering all recordCount rows of
    // the set.
    const int campo = rs.fieldByName(m_definicao.prefixo + QStringLiteral("_ID")).index();
    for (int i = 0; i < rs.recordCount(); ++i) {
        documentos << rs.valueAt(i, campo).toInt();
    }
    executar([&] {
        // A wait cursor is shown for as long as the documents are being closed.
        ui::CursorEspera espera;
        m_definicao.fecharDocumentos(dm(), documentos);
    });
    return true;
}
