#pragma once

#include "forms/Cadastro.h"
#include "forms/PainelPesquisa.h"

#include "data/Configuracao.h"
#include "data/ImportarNota.h"

#include <QStringList>
#include <QVector>

#include <functional>
#include <initializer_list>

class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class TDBComboBox;

// The base of the windows over the lines of a distributor's document — the
// delivery lines of notes and the return-call lines: one edition a line,
// with its product, supplier and catalogues joined in.
//
// It builds the search criteria (the document's code and distributor code,
// product, edition, supplier and catalogue ranges, names, the document's
// issue date and the edition's launch and collection dates), the pickers
// (F5 supplier, F6 product, F7 edition, F8 author, F10 subject, Ctrl+E
// publisher, Ctrl+G group and the document's own key), the rows of the form,
// opens empty on every show, and on closing may close the documents of the
// lines shown.
class TfItens : public TfCadastro
{
    Q_OBJECT

public:
    // The catalogues the pickers open, in the order of their keys.
    enum Catalogo { Fornecedor, Produto, Edicao, Autor, Assunto, Documento, Editora, Grupo };

    // What a picker copies into the line being inserted; none: the picker
    // only fills the search criteria.
    using Copia = std::function<bool(RecordSet &linha, const RecordSet &origem)>;

    struct Definicao {
        QString nome;   // object name ("fNotaItem")
        QString titulo; // caption and saved-search window ("Nota Item")
        QString tabela; // counted table ("NOTA_ITEM")
        // The document: the line's fields are PREFIXO_ID, PREFIXO_CODIGO,
        // PREFIXO_CODIGOF; the search edits are e<Objeto>CodigoDe … and
        // search the table under `alias`.
        QString prefixo; // "NOTA", "CE"
        QString objeto;  // "Nota", "CE"
        QString alias;   // "N", "C"
        QString rotulo;  // "Nota", "Chamada"
        // The document's picker.
        const char *acao;
        QString tecla;
        QString dica;
        QKeySequence atalho;
        std::function<TfCadastro *()> janela;
        RecordSet *documentos;
        Copia copiarDocumento;
        // The other pickers' copies into the line.
        Copia copiarFornecedor, copiarProduto, copiarEdicao;
        bool catalogosNaLinha; // publisher, author, subject and group copied into the line
        // Closing: the question asked when `fechar` is on, and the routine
        // that closes the documents of the given keys.
        bool ValoresConfiguracao::*fechar;
        QString tituloFechar;
        QString perguntaFechar;
        std::function<int(TdmA &, const QList<int> &)> fecharDocumentos;
    };

    TfItens(TdmA &dm, RecordSet &rs, const Definicao &d, QWidget *parent = nullptr);

    // Opens a catalogue's window modally and copies the row it left current
    // into the line being inserted or into the focused search edit.
    void escolher(Catalogo c);

    // A distributor's file of this window's documents: read, checked, shown
    // in the preview and, on OK, entered. "Importar..." asks for the file in
    // the documents folder; the filter chosen runs the kind's action.
    void aImportarExecute() override;
    virtual void importarArquivo(distribuidor::Tipo tipo, const QString &arquivo)
    {
        Q_UNUSED(tipo);
        Q_UNUSED(arquivo);
    }
    // Whether Shift is held as the import starts: the supplier is then chosen
    // in the suppliers' window (tests replace it).
    std::function<bool()> comShift;
    QAction *aImportarLumentra;
    QAction *aImportarDistrib;
    QAction *aImportarSIC;
    QAction *aImportarTransbanca;

    TPainelPesquisa *painel;
    QAction *aFornecedor;
    QAction *aProduto;
    QAction *aEdicao;
    QAction *aAutor;
    QAction *aPesquisa;
    QAction *aAssunto;
    QAction *aEditora;
    QAction *aGrupo;
    QAction *aContar;

    QLineEdit *eDocumentoCodigoDe;
    QLineEdit *eDocumentoCodigoAte;
    QLineEdit *eDocumentoCodigofDe;
    QLineEdit *eDocumentoCodigofAte;
    QLineEdit *eProdutoCodigoDe;
    QLineEdit *eProdutoCodigoAte;
    QLineEdit *eProdutoCodigofDe;
    QLineEdit *eProdutoCodigofAte;
    QLineEdit *eProdutoNome;
    QLineEdit *eEdicaoCodigoDe;
    QLineEdit *eEdicaoCodigoAte;
    QLineEdit *eEdicaoCodigofDe;
    QLineEdit *eEdicaoCodigofAte;
    QLineEdit *eEdicaoTituloCapa;
    QLineEdit *eFornecedorDe;
    QLineEdit *eFornecedorAte;
    QLineEdit *eEditoraDe;
    QLineEdit *eEditoraAte;
    QLineEdit *eAutorDe;
    QLineEdit *eAutorAte;
    QLineEdit *eAssuntoDe;
    QLineEdit *eAssuntoAte;
    QLineEdit *eGrupoDe;
    QLineEdit *eGrupoAte;
    TPainelPesquisa::Datas documentoEmissao;
    TPainelPesquisa::Datas lancamento;
    TPainelPesquisa::Datas recolhimento;

protected:
    void showEvent(QShowEvent *event) override;

    // The file dialog's proposed name and the extension of "Transbanca" files.
    void definirImportacao(const QString &nomePadrao, const QString &extensaoTransbanca);
    // The import's frame: the supplier of the file (by its kind, or picked
    // with Shift), the caption showing the progress of reading and checking,
    // the preview (previaImportacao in tests), and the summary `importar`
    // returns shown at the end (none: cancelled). A refusal shows in the
    // error box.
    using Previa = std::function<bool(RecordSet &importar)>;
    using Importar =
        std::function<std::optional<QString>(const std::optional<FornecedorArquivo> &fornecedor, const QByteArray &dados,
                                             const Previa &previa, const Legenda &legenda)>;
    void importarCom(distribuidor::Tipo tipo, const QString &arquivo, const Importar &importar);
    bool podeFechar() override;
    bool perguntarFechar() override;
    void esquecerRespostas() override;

    // One row of the form: its label and the edits of its fields, each
    // after a label of its own when it has one.
    struct Campo {
        const char *nome;
        QString dica = {};
        QString rotulo = {};
    };
    QHBoxLayout *linha(const QString &rotulo, std::initializer_list<Campo> campos);
    QFormLayout *formulario() const { return m_formulario; }
    // The recall kind ("Parcial", "Total") at the end of a row of the form.
    TDBComboBox *adicionarTipoRecolhimento(QHBoxLayout *linha);
    // The list's columns in this order (the others after them).
    void ordenarColunas(std::initializer_list<const char *> colunas);
    // "Colar" into the focused search edit; false when none of them has the focus.
    bool colarNaPesquisa();

private:
    // The supplier of the whole file, or none when a "Lumentra" file's lines
    // name theirs. Raises "Não selecionou fornecedor".
    std::optional<FornecedorArquivo> fornecedorDoArquivo(distribuidor::Tipo tipo);

    // The answer to "Fechar Nota?" kept by perguntarFechar (Prompt::Sim or Nao).
    std::optional<int> m_respostaFecharDocumentos;

    Definicao m_definicao;
    QString m_arquivoImportar;
    QString m_nomeImportacao;
    QString m_extensaoTransbanca;
    QByteArray m_codigoDocumento;
    QVector<Seletor> m_seletores;
    QFormLayout *m_formulario;
};
