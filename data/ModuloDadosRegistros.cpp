// The data module's record sets and the record rules they share.

#include "data/ModuloDados.h"

#include "data/Consultas.h"
#include "base/Formatos.h"
#include "dataset/Provider.h"
#include "data/Regras.h"
#include "data/RegrasCE.h"
#include "data/RegrasEdicao.h"
#include "data/RegrasMovimento.h"
#include "data/RegrasEncomenda.h"
#include "data/RegrasCEItem.h"
#include "data/RegrasNotaItem.h"
#include "data/RegrasProduto.h"
#include "data/Rotulos.h"
#include "db/DbError.h"

RecordSet &TdmA::novoRegistro(const QString &nome, const QString &tabela)
{
    m_provedores.push_back(std::make_unique<Provider>(m_conexao, tabela));
    Provider *p = m_provedores.back().get();
    p->label = [nome](const QString &coluna) { return RotuloCampo(nome, coluna); };
    m_registros.push_back(std::make_unique<RecordSet>(nome));
    RecordSet &rs = *m_registros.back();
    rs.provider = p;
    return rs;
}

RecordSet &TdmA::registro(const QString &nome) const
{
    for (const auto &rs : m_registros) {
        if (rs->objectName().compare(nome, Qt::CaseInsensitive) == 0) {
            return *rs;
        }
    }
    throw Erro(QStringLiteral("Conjunto de registros desconhecido: %1").arg(nome));
}

Provider &TdmA::provedor(const QString &nome) const
{
    return *registro(nome).provider;
}

void TdmA::CriarRegistros()
{
    m_registros.clear();
    m_provedores.clear();
    for (const Consulta &c : consultas()) {
        RecordSet &rs = novoRegistro(QString::fromLatin1(c.nome), QString::fromLatin1(c.tabela));
        rs.commandText = c.vazia();
        rs.baseSql = c.base;
        rs.onFieldsDefined = [this, c](RecordSet &r) { definirCampos(r, c); };
    }
    // Set by the import window and by each report.
    novoRegistro(QStringLiteral("cdsImportar"), QString()).provider->refreshAfterApply = false;
    novoRegistro(QStringLiteral("cdsRelatorio"), QString());

    const auto ptr = [this](const char *nome) { return &registro(QString::fromLatin1(nome)); };
    cdsAssunto = ptr("cdsAssunto");
    cdsAutor = ptr("cdsAutor");
    cdsEditora = ptr("cdsEditora");
    cdsGrupo = ptr("cdsGrupo");
    cdsHistorico = ptr("cdsHistorico");
    cdsFornecedor = ptr("cdsFornecedor");
    cdsCliente = ptr("cdsCliente");
    cdsVendedor = ptr("cdsVendedor");
    cdsNota = ptr("cdsNota");
    cdsCE = ptr("cdsCE");
    cdsPermissao = ptr("cdsPermissao");
    cdsPesquisa = ptr("cdsPesquisa");
    cdsProduto = ptr("cdsProduto");
    cdsEdicao = ptr("cdsEdicao");
    cdsEncomenda = ptr("cdsEncomenda");
    cdsNotaItem = ptr("cdsNotaItem");
    cdsMovimento = ptr("cdsMovimento");
    cdsCEItem = ptr("cdsCEItem");
    cdsGenerico = ptr("cdsGenerico");
    cdsImportar = ptr("cdsImportar");
    cdsRelatorio = ptr("cdsRelatorio");
    aplicarRegras();

    // Every field is defined now, from the statements' descriptions: nothing
    // is run, so the time does not grow with the tables. A table the user may
    // not read (the server refuses to prepare its statement) is left for
    // later: its fields are defined (and their rules attached) when a window
    // first opens it, where the refusal then shows.
    for (const Consulta &c : consultas()) {
        RecordSet &rs = registro(QString::fromLatin1(c.nome));
        try {
            rs.openEmpty();
            rs.close();
        } catch (const db::DbError &) {
        }
    }
}

void TdmA::definirCampos(RecordSet &rs, const Consulta &c)
{
    if (!c.escritas.isEmpty()) {
        for (int i = 0; i < rs.fieldCount(); ++i) {
            Field &f = rs.field(i);
            f.written = c.escritas.contains(f.name());
            f.key = f.written && f.name() == QLatin1String("ID");
            f.serverFilled = f.written && (f.name() == QLatin1String("ID") || f.name() == QLatin1String("CODIGO"));
            f.required = f.required && f.written;
        }
    }
    // Keys are drawn by the program, never typed (a permission row is keyed
    // by the user it belongs to, which the window chooses).
    for (int i = 0; i < rs.fieldCount(); ++i) {
        Field &f = rs.field(i);
        if (f.key && rs.objectName() != QLatin1String("cdsPermissao")) {
            f.readOnly = true;
        }
    }
    for (const CampoCalculado &k : c.calculados) {
        Field &f = rs.addField(QString::fromLatin1(k.nome), k.tipo, k.tamanho);
        f.calculated = !k.interno;
        f.internal = k.interno;
        f.displayLabel = RotuloCampo(rs.objectName(), f.name());
    }

    const QString nome = rs.objectName();
    const auto regra = [&](const char *n, void (*aplicar)(Field &)) {
        if (Field *f = rs.findField(n)) {
            aplicar(*f);
        }
    };
    if (nome == u"cdsFornecedor" || nome == u"cdsCliente" || nome == u"cdsVendedor") {
        regra("ATIVO", RegraSimNao);
        regra("CNPJ", RegraCNPJ);
    }
    if (nome == u"cdsFornecedor" || nome == u"cdsCliente" || nome == u"cdsVendedor") {
        CamposPessoa(rs, nome == u"cdsVendedor" ? fmt::MascaraFoneVendedor : fmt::MascaraFone);
    }
    if (nome == u"cdsFornecedor") {
        regra("TIPO_ARQUIVO", RegraTipoArquivo);
    }
    if (nome == u"cdsNota" || nome == u"cdsCE") {
        regra("FECHADA", RegraSimNao);
    }
    if (nome == u"cdsEncomenda") {
        for (const char *f : {"PEDIDO", "ESTOQUE", "ENTREGA", "EMAIL"}) {
            regra(f, RegraSimNao);
        }
    }
    if (nome == u"cdsHistorico") {
        regra("CREDITO_DEBITO", RegraCreditoDebito);
    }
    if (nome == u"cdsEdicao" || nome == u"cdsNotaItem" || nome == u"cdsCEItem") {
        regra("TIPO_RECOLHIMENTO", RegraTipoRecolhimento);
    }
    if (nome == u"cdsProduto") {
        RegrasProduto(*this, rs);
    }
    if (nome == u"cdsEdicao") {
        RegrasEdicao(*this, rs);
    }
    if (nome == u"cdsNota") {
        RegrasNota(*this, rs);
    }
    if (nome == u"cdsNotaItem") {
        RegrasNotaItem(*this, rs);
    }
    if (nome == u"cdsCE")
        RegrasCE(*this, rs);
    if (nome == u"cdsCEItem")
        RegrasCEItem(*this, rs);
    if (nome == u"cdsMovimento")
        RegrasMovimento(*this, rs);
    if (nome == u"cdsEncomenda")
        RegrasEncomenda(*this, rs);
    if (nome == u"cdsCliente") {
        // The balance is the server's: kept by its rules from the movements.
        if (Field *saldo = rs.findField("SALDO")) {
            saldo->serverFilled = true;
        }
    }
}

void TdmA::aplicarRegras()
{
    // Key and required check, post error and reconcile error.
    for (RecordSet *rs : {cdsAssunto, cdsAutor, cdsEditora, cdsGrupo, cdsHistorico, cdsFornecedor, cdsCliente, cdsVendedor,
                          cdsNota, cdsCE, cdsPermissao, cdsPesquisa, cdsProduto, cdsEdicao, cdsEncomenda, cdsNotaItem,
                          cdsMovimento, cdsCEItem, cdsImportar}) {
        if (rs != cdsImportar) {
            rs->beforePost = [this](RecordSet &r) { VerificarChave(r); };
        }
        rs->onPostError = [](RecordSet &, const Erro &e, int code) {
            throw Erro(code == 9729 ? QStringLiteral("Registro com este código já existe") : e.message());
        };
        rs->onReconcileError = [](RecordSet &r, const Erro &e, UpdateKind kind) {
            throw Erro(TraduzirErroGravacao(e, kind, &r));
        };
    }

    // Stored movements are never changed; new ones and deletions pass.
    cdsMovimento->provider->allowModify = false;
    // The generic query finds rows by every column and re-reads nothing.
    cdsGenerico->provider->keyOnly = false;
    cdsGenerico->provider->refreshAfterApply = false;

    // New customers and sellers start with today's date of birth, registration and payment.
    for (RecordSet *rs : {cdsCliente, cdsVendedor}) {
        rs->onNewRecord = [](RecordSet &r) {
            for (const char *campo : {"NASCIMENTO", "CADASTRO", "PAGAMENTO"}) {
                r.fieldByName(campo).setValue(QDate::currentDate());
            }
        };
    }
    // A new supplier is registered and paid today (the workstation's date).
    cdsFornecedor->onNewRecord = [](RecordSet &rs) {
        rs.fieldByName(QStringLiteral("CADASTRO")).setValue(QDate::currentDate());
        rs.fieldByName(QStringLiteral("PAGAMENTO")).setValue(QDate::currentDate());
    };
}

QString TdmA::ProximoId(const QString &sequencia, const QString &quantos) const
{
    // From structure version 5 on no user may use a key sequence directly
    // (one could move it back and make every new key collide): PROXIMO_ID
    // draws the keys for him.
    if (DireitosNoBanco()) {
        return quantos.isEmpty() ? QStringLiteral("(SELECT ID FROM PROXIMO_ID('%1'))").arg(sequencia)
                                 : QStringLiteral("(SELECT ID FROM PROXIMO_ID('%1', %2))").arg(sequencia, quantos);
    }
    return quantos.isEmpty() ? QStringLiteral("NEXT VALUE FOR %1").arg(sequencia)
                             : QStringLiteral("GEN_ID(%1, %2)").arg(sequencia, quantos);
}

void TdmA::VerificarChave(RecordSet &rs)
{
    if (rs.state() == DataState::Insert) {
        // "cdsFornecedor" draws from SEQ_FORNECEDOR: the name tells the sequence.
        QString sequencia = rs.objectName();
        sequencia.replace(sequencia.indexOf(QLatin1String("cds")), 3, QStringLiteral("SEQ_"));
        sequencia = sequencia.toUpper();
        const QVariant id = m_conexao.scalar(QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(ProximoId(sequencia)));
        rs.field(0).setValue(id);
    }
    VerificarObrigatorios(rs);
}

namespace {

// The field the user types into for the key `chave` of a reference, when
// the key is filled by a look-up: <X>_ID is found through <X>_CODIGO,
// <X>_NOME or <X>_CODIGOF (the first the record set has and shows).
const Field *campoDaBusca(const RecordSet &rs, const Field &chave)
{
    const QString nome = chave.name();
    if (!nome.endsWith(QLatin1String("_ID")) || nome.size() <= 3) {
        return nullptr;
    }
    const QString referencia = nome.chopped(3);
    for (const char *sufixo : {"_CODIGO", "_NOME", "_CODIGOF"}) {
        const Field *f = rs.findField(referencia + QLatin1String(sufixo));
        if (f && f->visible && !f->internal) {
            return f;
        }
    }
    return nullptr;
}

// The look-up as the user knows it: the label of its field without the
// word of the column ("Fornecedor Código" -> "Fornecedor"); a label a
// window gave it ("Chamada Encalhe") as it is.
QString nomeDaBusca(const Field &busca)
{
    const QString coluna = busca.name().mid(busca.name().lastIndexOf(u'_') + 1);
    const QString palavra = u' ' + RotuloCampo(QString(), coluna);
    const QString rotulo = busca.displayLabel;
    return rotulo.endsWith(palavra) && rotulo.size() > palavra.size() ? rotulo.chopped(palavra.size()) : rotulo;
}

} // namespace

void TdmA::VerificarObrigatorios(RecordSet &rs)
{
    for (int i = 0; i < rs.fieldCount(); ++i) {
        Field &f = rs.field(i);
        if (f.required && f.text().isEmpty()) {
            // A key is never typed: the user is sent to the look-up that fills it.
            if (const Field *busca = campoDaBusca(rs, f)) {
                rs.focusField(busca->index());
                throw db::DbError(QStringLiteral("O campo '%1' deve ter um valor").arg(nomeDaBusca(*busca)));
            }
            rs.focusField(i);
            throw db::DbError(QStringLiteral("O campo '%1' deve ter um valor").arg(f.displayLabel));
        }
    }
}
