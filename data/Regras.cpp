/*
 * Installs shared field rules by setting onGetText, onSetText and pickList on a Field, and turns
 * failures reported by the server into Portuguese messages. The code rules go through codigos,
 * which compares typed text exactly against a list and stores the matching code, ignoring anything
 * else. The error functions classify a db::DbError by its codes and its message: lock conflicts,
 * PK_/UK_/FK_ key names, and privilege refusals parsed by a regular expression. Table and column
 * names are put into words through RotuloCampo.
 */
#include "data/Regras.h"

#include "base/Formatos.h"
#include "data/Rotinas.h"
#include "data/Rotulos.h"
#include "db/DbError.h"

#include <QHash>
#include <QRegularExpression>

#include <ibase.h>

#include <functional>

namespace {

// A rule that stores one of a few codes for the texts that mean them.
void codigos(Field &f, std::initializer_list<std::pair<const char *, const char *>> aceitos)
{
    // The pairs are turned into QStrings once, when the rule is installed, and the handler keeps
    // its own copy of them.
    QVector<std::pair<QString, QString>> tabela;
    for (const auto &[texto, codigo] : aceitos) {
        tabela.append({QString::fromUtf8(texto), QString::fromUtf8(codigo)});
    }
    f.onSetText = [tabela](Field &field, const QString &text) {
        for (const auto &[texto, codigo] : tabela) {
            // The comparison is exact and case-sensitive, which is why both cases are listed.
            // Unmatched text, empty included, stores nothing and raises nothing, so typing cannot
            // clear such a field.
            if (text == texto) {
                field.setValue(codigo);
                return;
            }
        }
    };
}

} // namespace

void RegraSimNao(Field &f)
{
    codigos(f, {{"s", "S"}, {"S", "S"}, {"n", "N"}, {"N", "N"}});
    // The pick list holds the stored codes themselves, so a choice from it passes through the same
    // exact match.
    f.pickList = {QStringLiteral("N"), QStringLiteral("S")};
}

void RegraCreditoDebito(Field &f)
{
    codigos(f, {{"c", "C"}, {"C", "C"}, {"d", "D"}, {"D", "D"}});
    f.pickList = {QStringLiteral("C"), QStringLiteral("D")};
}

void RegraTipoArquivo(Field &f)
{
    static const QStringList tipos = {QStringLiteral("Lumentra"), QStringLiteral("Distrib"), QStringLiteral("SIC"),
                                      QStringLiteral("Transbanca"), QStringLiteral("Nenhum")};
    f.pickList = tipos;
    // A stored value is shown only when it is one of the five names; any other stored text shows
    // as empty.
    f.onGetText = [](Field &, QString &text, bool) {
        if (!tipos.contains(text)) {
            text.clear();
        }
    };
    // Only the exact names are accepted, case included, so "sic" is ignored.
    f.onSetText = [](Field &field, const QString &text) {
        if (tipos.contains(text)) {
            field.setValue(text);
        }
    };
}

void RegraTipoRecolhimento(Field &f)
{
    f.pickList = {QStringLiteral("Parcial"), QStringLiteral("Total")};
    f.onGetText = [](Field &field, QString &text, bool) {
        const QString v = field.asString();
        // The words shown are the pick list's entries, and codigos accepts them back, so picking
        // "Total" stores "T".
        text = v == u"P" ? QStringLiteral("Parcial") : v == u"T" ? QStringLiteral("Total") : QString();
    };
    codigos(f, {{"Parcial", "P"}, {"p", "P"}, {"P", "P"}, {"Total", "T"}, {"t", "T"}, {"T", "T"}});
}

void RegraCNPJ(Field &f)
{
    f.onGetText = [](Field &field, QString &text, bool) {
        const QString v = field.asString();
        // Only a CPF or a CNPJ is shown; a value of another length stays hidden.
        text = v.size() == 11 || v.size() == 14 ? fmt::documento(v) : QString();
    };
    f.onSetText = [](Field &field, const QString &typed) {
        QString t = typed;
        // Only dots, dashes and slashes are removed, so "12.345.678/0001-95" leaves 14 characters
        // and goes to ValidarCNPJ. Spaces or letters stay in and change the length.
        t.remove(u'.').remove(u'-').remove(u'/');
        if (t.size() == 11) {
            if (!ValidarCPF(t)) {
                throw Erro(QStringLiteral("CPF inválido"));
            }
        } else if (t.size() == 14) {
            if (!ValidarCNPJ(t)) {
                throw Erro(QStringLiteral("CNPJ inválido"));
            }
        } else if (!t.isEmpty()) {
            throw Erro(QStringLiteral("Digite 14 digitos para CNPJ ou 11 para CPF"));
        }
        // Empty text, or text made only of those separators, stores null instead of an empty
        // string.
        field.setValue(t.isEmpty() ? QVariant() : QVariant(t));
    };
}

const QStringList &Estados()
{
    static const QStringList estados = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AM"), QStringLiteral("AP"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MG"), QStringLiteral("MS"), QStringLiteral("MT"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("PR"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("RS"), QStringLiteral("SC"), QStringLiteral("SE"),
        QStringLiteral("SP"), QStringLiteral("TO")};
    return estados;
}

void CamposPessoa(RecordSet &rs, QStringView mascaraFone)
{
    // Fields the record set lacks are skipped, so one call serves record sets with different
    // columns.
    const auto com = [&rs](const char *nome, const std::function<void(Field &)> &f) {
        if (Field *campo = rs.findField(QString::fromLatin1(nome))) {
            f(*campo);
        }
    };
    com("CEP", [](Field &f) { f.editMask = fmt::MascaraCEP.toString(); });
    for (const char *n : {"FONE1", "FONE2", "FONE3"}) {
        com(n, [mascaraFone](Field &f) { f.editMask = mascaraFone.toString(); });
    }
    for (const char *n : {"NASCIMENTO", "CADASTRO", "PAGAMENTO"}) {
        com(n, [](Field &f) { f.editMask = fmt::MascaraData.toString(); });
    }
    for (const char *n : {"LIMITE", "SALDO", "COMISSAO", "DESCONTO"}) {
        com(n, [](Field &f) {
            f.displayFormat = QStringLiteral(",##0.00");
            f.editFormat = QStringLiteral("0.00");
        });
    }
    // SALDO keeps the money formats set by the loop above and is then made read-only.
    com("SALDO", [](Field &f) { f.readOnly = true; });
    com("UF", [](Field &f) { f.pickList = Estados(); });
    com("EMAIL", [](Field &f) { f.displayLabel = QStringLiteral("E-mail"); });
    com("CODIGOF", [](Field &f) { f.displayLabel = QStringLiteral("Códigof"); });
    com("CONTATO", [](Field &f) { f.displayLabel = QStringLiteral("Contato"); });
}

namespace {

// The refusal of a foreign key in the words of the shop, without the
// server's English; `codigo` names the row when known.
QString TraduzirChaveEstrangeira(const QString &mensagem, UpdateKind kind, const QString &codigo)
{
    // An empty result from db::foreignKeyText means the constraint is not recognised, so the raw
    // message is used.
    QString texto = db::foreignKeyText(mensagem, codigo);
    if (texto.isEmpty()) {
        texto = mensagem; // a constraint the program does not know
    }
    // Delete means this row is still referenced elsewhere; any other kind means the row points to
    // one that is not there.
    if (kind == UpdateKind::Delete) {
        return QStringLiteral("Existe outra tabela fazendo referência a este registro.\n\n") + texto;
    }
    return QStringLiteral("Registro referênciado não esta cadastrado.\n\n") + texto;
}

QString TraduzirErroGravacao(const QString &mensagem, UpdateKind kind, const QString &codigo)
{
    // Another workstation held the row: the server's English words
    // (deadlock, update conflict, lock time-out) are no help to the user.
    if (db::isLockConflictMessage(mensagem)) {
        return db::recordInUseMessage();
    }
    // This is tested before FK_, so a message naming both a primary or unique key and a foreign
    // key is told as a duplicate code.
    if (mensagem.contains(QLatin1String("PK_")) || mensagem.contains(QLatin1String("UK_"))) {
        return QStringLiteral("Registro com este código já existe.\n\n") + mensagem;
    }
    if (!mensagem.contains(QLatin1String("FK_"))) {
        return mensagem;
    }
    return TraduzirChaveEstrangeira(mensagem, kind, codigo);
}

} // namespace

QString TraduzirErroGravacao(const QString &mensagem, UpdateKind kind)
{
    return TraduzirErroGravacao(mensagem, kind, QString());
}

namespace {

// A table in the words of the windows that show it.
QString tabelaEmPalavras(const QString &tabela)
{
    static const QHash<QString, QString> nomes = {
        {QStringLiteral("CE"), QStringLiteral("Chamada Encalhe")},
        {QStringLiteral("CE_ITEM"), QStringLiteral("Chamada Encalhe Item")},
        {QStringLiteral("CONFIGURAR"), QStringLiteral("Configuração")},
        {QStringLiteral("GENERICO"), QStringLiteral("Genérico")},
        {QStringLiteral("PERMISSAO"), QStringLiteral("Permissão")},
    };
    // Tables outside the map fall back to RotuloCampo called with an empty first argument.
    return nomes.value(tabela, RotuloCampo(QString(), tabela));
}

} // namespace

bool TextoDoServidor(const Erro &erro)
{
    // A lost link is told in Portuguese where it is found (DbError::linkLostAfterSending).
    const auto *e = dynamic_cast<const db::DbError *>(&erro);
    // A DbError with no codes, or one for a lost connection, counts as the program's own text.
    return e && !e->codes().isEmpty() && !e->isConnectionLost();
}

bool SemPermissao(const Erro &erro)
{
    const auto *e = dynamic_cast<const db::DbError *>(&erro);
    // isc_no_priv is the ibase.h status code for a missing privilege.
    return e && e->hasCode(isc_no_priv);
}

QString TraduzirSemPermissao(const QString &mensagem)
{
    // "no permission for SELECT access to TABLE VENDEDOR",
    // "no permission for UPDATE access to COLUMN FORNECEDOR.NOME"
    static const QRegularExpression texto(QStringLiteral(R"re(no permission for (\w+) access to (\w+) "?([^"\s]+)"?)re"));
    // When the pattern does not match, every capture is empty, so the result falls to the generic
    // "Sem permissão para esta operação no banco de dados." message.
    const QRegularExpressionMatch m = texto.match(mensagem);
    const QString privilegio = m.captured(1);
    const QString objeto = m.captured(2);
    const QString nome = m.captured(3);
    const qsizetype ponto = nome.indexOf(u'.');
    // For "COLUMN FORNECEDOR.NOME", nome is "FORNECEDOR.NOME" and ponto is 10, so NOME and
    // FORNECEDOR are put into words separately. A name beginning with a dot fails ponto > 0 and
    // falls through.
    if (objeto == u"COLUMN" && ponto > 0) {
        return QStringLiteral("Sem permissão para alterar o campo %1 da tabela %2.")
            .arg(RotuloCampo(QString(), nome.mid(ponto + 1)), tabelaEmPalavras(nome.left(ponto)));
    }
    if (objeto != u"TABLE" && objeto != u"VIEW") {
        return QStringLiteral("Sem permissão para esta operação no banco de dados.");
    }
    // The words of the permission window.
    static const QHash<QString, QString> acoes = {
        {QStringLiteral("SELECT"), QStringLiteral("consultar a tabela")},
        {QStringLiteral("INSERT"), QStringLiteral("inserir na tabela")},
        {QStringLiteral("UPDATE"), QStringLiteral("alterar a tabela")},
        {QStringLiteral("DELETE"), QStringLiteral("deletar da tabela")},
    };
    // A privilege missing from the map gets the phrase "esta operação na tabela" in place of the
    // action words.
    return QStringLiteral("Sem permissão para %1 %2.")
        .arg(acoes.value(privilegio, QStringLiteral("esta operação na tabela")), tabelaEmPalavras(nome));
}

QString TraduzirErroGravacao(const Erro &erro, UpdateKind kind, const RecordSet *registros)
{
    // Failures that are not the server's go through the message-only translation, which changes
    // the text only when it names a lock conflict or a key.
    if (!TextoDoServidor(erro)) {
        return TraduzirErroGravacao(erro.message(), kind);
    }
    if (SemPermissao(erro)) {
        return TraduzirSemPermissao(erro.message());
    }
    // The row refused is the record set's own (a deletion of a row others
    // still point to): the user knows it by its code, not by its key.
    QString codigo;
    if (registros && registros->active()) {
        const Field *id = registros->findField(QStringLiteral("ID"));
        const Field *cod = registros->findField(QStringLiteral("CODIGO"));
        const QString chave = db::foreignKeyValue(erro.message());
        // The code is used only when the refused key value equals this row's ID and CODIGO is set;
        // otherwise the message names no code.
        if (id && cod && !cod->isNull() && !chave.isEmpty() && id->asString() == chave) {
            codigo = cod->asString();
        }
    }
    const QString texto = TraduzirErroGravacao(erro.message(), kind, codigo);
    // A message changed by translation is returned as it is. Server text that stays unchanged gets
    // the Portuguese opening, so no bare English reaches the user.
    if (texto != erro.message()) {
        return texto;
    }
    return QStringLiteral("O servidor recusou a gravação.\n\n") + texto;
}
