/*
 * Queries two JSON web services, one by postal code and one by company tax number, after checking
 * the digit count. Each answer becomes a struct of trimmed, length-limited fields plus a stripped
 * copy of the raw text for the clipboard. The Aplicar functions copy a struct's non-empty fields
 * into the current row of a RecordSet, switching it to edit mode when it is neither editing nor
 * inserting; they never post. Hosts come from HostServico, with the public services as defaults.
 */
#include "data/Cadastros.h"

#include "base/Erro.h"
#include "dataset/Field.h"
#include "data/Rotinas.h"
#include "dataset/RecordSet.h"
#include "data/Web.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUrl>

namespace {

// A string value of the answer, trimmed and cut; empty when missing.
QString valor(const QJsonObject &o, const char *chave, int tamanho = -1)
{
    // A missing key or a non-string value gives an empty string. Trimming comes before the cut, so
    // leading blanks do not use up the limit.
    QString v = o.value(QLatin1String(chave)).toString().trimmed();
    if (tamanho >= 0) {
        v.truncate(tamanho);
    }
    return v;
}

QString semCaracteres(QString texto, const QString &caracteres)
{
    // Removes every occurrence of each character anywhere in the text, not only at the ends.
    for (const QChar c : caracteres) {
        texto.remove(c);
    }
    return texto;
}

void editar(RecordSet &rs)
{
    // edit is called only outside Edit and Insert, so a new row keeps its Insert state.
    if (rs.state() != DataState::Edit && rs.state() != DataState::Insert) {
        rs.edit();
    }
}

void definir(RecordSet &rs, const char *campo, const QString &v)
{
    // An empty value leaves the field as it is, so an answer without, say, a district never erases
    // one typed by the user.
    if (!v.isEmpty()) {
        rs.fieldByName(QLatin1String(campo)).setValue(v);
    }
}

} // namespace

QString HostCEP()
{
    return HostServico(QStringLiteral("Servicos/CEP"), QStringLiteral("http://viacep.com.br"));
}

QString HostCNPJ()
{
    return HostServico(QStringLiteral("Servicos/CNPJ"), QStringLiteral("https://receitaws.com.br"));
}

QString EnderecoCEP::pergunta() const
{
    return QStringLiteral("Logradouro: ") + logradouro + QStringLiteral("\r\nBairro: ") + bairro
           + QStringLiteral("\r\nCidade: ") + localidade + QStringLiteral("\r\nUF: ") + uf;
}

QString EmpresaCNPJ::pergunta() const
{
    return QStringLiteral("Razão Social: ") + nome + QStringLiteral("\r\nNome Fantasia: ") + fantasia
           + QStringLiteral("\r\nLogradouro: ") + logradouro + QStringLiteral("\r\nNúmero: ") + numero
           + QStringLiteral("\r\nComplemento: ") + complemento + QStringLiteral("\r\nBairro: ") + bairro
           + QStringLiteral("\r\nCidade: ") + municipio + QStringLiteral("\r\nUF: ") + uf + QStringLiteral("\r\nCEP: ") + cep
           + QStringLiteral("\r\n\r\nOutras Informações Colar no Bloco de Notas\r\nAbrir Bloco de Notas e Ctrl V");
}

EnderecoCEP ConsultarCEP(const QString &cep)
{
    const QString digitos = SomenteNumeros(cep);
    if (digitos.size() != 8) {
        throw Erro(QStringLiteral("Informar CEP com 8 dígitos"));
    }
    const QString naoEncontrou = QStringLiteral("Não encontrou CEP: ") + digitos;
    const QString resposta = ConsultarJson(HostCEP() + QStringLiteral("/ws/") + digitos + QStringLiteral("/json"));
    const QJsonDocument doc = QJsonDocument::fromJson(resposta.toUtf8());
    // The "erro" test is a substring search over the whole raw answer, not a look at one key.
    if (resposta.isEmpty() || !doc.isObject() || resposta.contains(QLatin1String("erro"))) {
        throw Erro(naoEncontrou);
    }
    const QJsonObject o = doc.object();
    EnderecoCEP e;
    // The clipboard text comes from the raw answer, so it keeps the service's key names and
    // colons, without the removed characters.
    e.texto = semCaracteres(resposta, QStringLiteral("\",{}"));
    e.logradouro = valor(o, "logradouro", 40);
    e.bairro = valor(o, "bairro", 20);
    e.localidade = valor(o, "localidade", 30);
    e.uf = valor(o, "uf");
    return e;
}

EmpresaCNPJ ConsultarCNPJ(const QString &cnpj, bool cortarTudo)
{
    const QString digitos = SomenteNumeros(cnpj);
    if (digitos.size() != 14) {
        throw Erro(QStringLiteral("Informar CNPJ com 14 dígitos"));
    }
    const QString naoEncontrou = QStringLiteral("Não encontrou CNPJ: ") + digitos;
    const QString resposta = ConsultarJson(HostCNPJ() + QStringLiteral("/v1/cnpj/") + digitos);
    const QJsonDocument doc = QJsonDocument::fromJson(resposta.toUtf8());
    if (resposta.isEmpty() || !doc.isObject() || resposta.contains(QLatin1String("ERROR"))) {
        throw Erro(naoEncontrou);
    }
    const QJsonObject o = doc.object();
    EmpresaCNPJ e;
    // Escaped slashes "\/" become "/" before the characters are removed, so they read as plain
    // slashes on the clipboard.
    e.texto = semCaracteres(QString(resposta).replace(QStringLiteral("\\/"), QStringLiteral("/")), QStringLiteral("\",{}[]"));
    // With -1, valor leaves the trade name and complement whole; the other fields keep their fixed
    // limits either way.
    const int corte = cortarTudo ? 30 : -1;
    e.nome = valor(o, "nome", 30);
    e.fantasia = valor(o, "fantasia", corte);
    e.logradouro = valor(o, "logradouro", 40);
    e.numero = valor(o, "numero", 5);
    e.complemento = valor(o, "complemento", corte);
    e.bairro = valor(o, "bairro", 20);
    e.municipio = valor(o, "municipio", 30);
    e.uf = valor(o, "uf");
    // The postal code is reduced to digits, so "01.310-100" becomes "01310100".
    e.cep = SomenteNumeros(valor(o, "cep"));
    return e;
}

void AplicarCEP(RecordSet &rs, const EnderecoCEP &e)
{
    editar(rs);
    definir(rs, "ENDERECO", e.logradouro);
    definir(rs, "BAIRRO", e.bairro);
    definir(rs, "CIDADE", e.localidade);
    definir(rs, "UF", e.uf);
}

void AplicarCNPJ(RecordSet &rs, const EmpresaCNPJ &e)
{
    editar(rs);
    definir(rs, "NOME", e.nome);
    definir(rs, "ENDERECO", e.logradouro);
    definir(rs, "NUMERO", e.numero);
    definir(rs, "BAIRRO", e.bairro);
    definir(rs, "CIDADE", e.municipio);
    definir(rs, "UF", e.uf);
    definir(rs, "CEP", e.cep);
}

QString CorpoEmail(const QString &saudacao, const QString &mensagem, const QString &loja)
{
    // Lines are separated by LF only, unlike the CR LF of the pergunta texts.
    return saudacao + QStringLiteral("\n\n") + mensagem + QStringLiteral("\n\n------------\n") + loja;
}
