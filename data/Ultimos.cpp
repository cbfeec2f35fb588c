/*
 * Remembers, for each kind of document, the last saved item line, and proposes its values to new
 * lines. The kind is found from whether the record set has NOTA_ID or CE_ID. Member pointers in
 * Documentos and Catalogos let one code path read and write either kind's fields. lembrar stores a
 * saved line, herdar fills a new one, and numerarNoDocumento renumbers a new line put into another
 * document.
 */
#include "data/Ultimos.h"

#include "dataset/Field.h"
#include "dataset/RecordSet.h"

#include <algorithm>

namespace {

// Catalogue references a line inherits: the table prefix and the module's values.
struct Catalogo {
    const char *tabela;
    int UltimaLinha::*id;
    int UltimaLinha::*codigo;
    QString UltimaLinha::*nome;
};

// The document a line belongs to: the line's fields of that prefix and the
// module's values. A line has the fields of one of them.
struct Documento {
    const char *prefixo;
    int Ultimos::*id;
    int Ultimos::*codigo;
    int Ultimos::*codigof;
    UltimaLinha Ultimos::*linha;
};

// documento() tries these entries in order, so NOTA is tested before CE.
const Documento Documentos[] = {
    {"NOTA", &Ultimos::NotaID, &Ultimos::NotaCodigo, &Ultimos::NotaCodigof, &Ultimos::nota},
    {"CE", &Ultimos::CEID, &Ultimos::CECodigo, &Ultimos::CECodigof, &Ultimos::ce},
};

const Catalogo Catalogos[] = {
    {"EDITORA", &UltimaLinha::EditoraID, &UltimaLinha::EditoraCodigo, &UltimaLinha::EditoraNome},
    {"AUTOR", &UltimaLinha::AutorID, &UltimaLinha::AutorCodigo, &UltimaLinha::AutorNome},
    {"ASSUNTO", &UltimaLinha::AssuntoID, &UltimaLinha::AssuntoCodigo, &UltimaLinha::AssuntoNome},
    {"GRUPO", &UltimaLinha::GrupoID, &UltimaLinha::GrupoCodigo, &UltimaLinha::GrupoNome},
};

// Keys and codes not above 0 mean "none": the field stays empty.
void seAcimaDeZero(Field &f, int valor)
{
    if (valor > 0) {
        f.setValue(valor);
    }
}

void seNaoVazio(Field &f, const QString &valor)
{
    if (!valor.isEmpty()) {
        f.setValue(valor);
    }
}


const Documento &documento(const RecordSet &linha)
{
    for (const Documento &d : Documentos) {
        if (linha.findField(QString::fromLatin1(d.prefixo) + QStringLiteral("_ID"))) {
            return d;
        }
    }
    // A line with neither field is treated as a delivery line.
    return Documentos[0];
}

} // namespace

void Ultimos::zerar(QDate hoje)
{
    *this = Ultimos();
    m_hoje = hoje;
    // Both kinds start with today's dates, so the first line of each kind inherits them.
    for (UltimaLinha *l : {&nota, &ce}) {
        l->Lancamento = hoje;
        l->Recolhimento = hoje;
    }
}

UltimaLinha &Ultimos::de(const RecordSet &linha)
{
    return this->*documento(linha).linha;
}

const UltimaLinha &Ultimos::de(const RecordSet &linha) const
{
    return this->*documento(linha).linha;
}

int Ultimos::documentoDe(const RecordSet &linha) const
{
    return this->*documento(linha).id;
}

void Ultimos::herdar(RecordSet &linha) const
{
    const Documento &d = documento(linha);
    const QString p = QString::fromLatin1(d.prefixo);
    seAcimaDeZero(linha.fieldByName(p + QStringLiteral("_ID")), this->*d.id);
    seAcimaDeZero(linha.fieldByName(p + QStringLiteral("_CODIGO")), this->*d.codigo);
    seAcimaDeZero(linha.fieldByName(p + QStringLiteral("_CODIGOF")), this->*d.codigof);
    const UltimaLinha &u = this->*d.linha;
    // The item number continues the document the last line was saved in;
    // with none to continue, a line starts a new one at 1.
    linha.fieldByName(QStringLiteral("ITEM")).setValue(this->*d.id > 0 ? u.Item + 1 : 1);
    seAcimaDeZero(linha.fieldByName(QStringLiteral("FORNECEDOR_ID")), u.FornecedorID);
    seAcimaDeZero(linha.fieldByName(QStringLiteral("FORNECEDOR_CODIGO")), u.FornecedorCodigo);
    seAcimaDeZero(linha.fieldByName(QStringLiteral("FORNECEDOR_CODIGOF")), u.FornecedorCodigof);
    seNaoVazio(linha.fieldByName(QStringLiteral("FORNECEDOR_NOME")), u.FornecedorNome);
    for (const Catalogo &c : Catalogos) {
        const QString t = QString::fromLatin1(c.tabela);
        seAcimaDeZero(linha.fieldByName(t + QStringLiteral("_ID")), u.*c.id);
        seAcimaDeZero(linha.fieldByName(t + QStringLiteral("_CODIGO")), u.*c.codigo);
        seNaoVazio(linha.fieldByName(t + QStringLiteral("_NOME")), u.*c.nome);
    }
    // An invalid date, such as one remembered from a line whose date was left empty, falls back to
    // the working date.
    linha.fieldByName(QStringLiteral("LANCAMENTO")).setValue(u.Lancamento.isValid() ? u.Lancamento : m_hoje);
    linha.fieldByName(QStringLiteral("RECOLHIMENTO")).setValue(u.Recolhimento.isValid() ? u.Recolhimento : m_hoje);
    // The discount is copied even when it is zero, unlike the keys and names.
    linha.fieldByName(QStringLiteral("DESCONTO")).setValue(QVariant::fromValue(u.Desconto));
}

void Ultimos::numerarNoDocumento(RecordSet &linha, int documento, int proximo) const
{
    // Only a line being inserted is renumbered, so a line being edited keeps its item.
    if (linha.state() != DataState::Insert) {
        return;
    }
    // The :: prefix reaches the free function, which the parameter documento hides here.
    const Documento &d = ::documento(linha);
    const UltimaLinha &u = this->*d.linha;
    // With documento 57 equal to the remembered ID and item 3, the line gets 4. In any other case
    // it gets proximo, raised to at least 1.
    linha.fieldByName(QStringLiteral("ITEM"))
        .setValue(documento > 0 && documento == this->*d.id ? u.Item + 1 : std::max(1, proximo));
}

void Ultimos::lembrar(const RecordSet &linha)
{
    const auto inteiro = [&linha](const QString &n) { return linha.fieldByName(n).asInteger(); };
    const Documento &d = documento(linha);
    const QString p = QString::fromLatin1(d.prefixo);
    // Every value is overwritten, zeros and empty ones too, so a saved line without a supplier
    // clears the remembered supplier.
    this->*d.id = inteiro(p + QStringLiteral("_ID"));
    this->*d.codigo = inteiro(p + QStringLiteral("_CODIGO"));
    this->*d.codigof = inteiro(p + QStringLiteral("_CODIGOF"));
    UltimaLinha &u = this->*d.linha;
    u.Item = inteiro(QStringLiteral("ITEM"));
    u.FornecedorID = inteiro(QStringLiteral("FORNECEDOR_ID"));
    u.FornecedorCodigo = inteiro(QStringLiteral("FORNECEDOR_CODIGO"));
    u.FornecedorCodigof = inteiro(QStringLiteral("FORNECEDOR_CODIGOF"));
    u.FornecedorNome = linha.fieldByName(QStringLiteral("FORNECEDOR_NOME")).asString();
    for (const Catalogo &c : Catalogos) {
        const QString t = QString::fromLatin1(c.tabela);
        u.*c.id = inteiro(t + QStringLiteral("_ID"));
        u.*c.codigo = inteiro(t + QStringLiteral("_CODIGO"));
        u.*c.nome = linha.fieldByName(t + QStringLiteral("_NOME")).asString();
    }
    u.Lancamento = linha.fieldByName(QStringLiteral("LANCAMENTO")).asDate();
    u.Recolhimento = linha.fieldByName(QStringLiteral("RECOLHIMENTO")).asDate();
    u.Desconto = linha.fieldByName(QStringLiteral("DESCONTO")).asCurrency();
}
