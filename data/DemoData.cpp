/*
 * Fills a database with demonstration data for a news-stand: suppliers and small catalogue tables,
 * sellers and customers, products with their editions, delivery notes, return calls, sales,
 * account payments and orders. fillDemoData checks its arguments and runs a Filler inside one
 * transaction, then re-reads the statistics of every user index. Filler::run reads the server's
 * date and the highest existing codes, then calls suppliers, people, catalogueAndStock and
 * payments in that order. Each step draws on the ids the earlier ones stored, and payments settles
 * the credit sales that catalogueAndStock recorded in m_customerDebt and m_monthlyDebt. The
 * generator is seeded from scale and years, so the same arguments repeat the same random draws.
 */
#include "data/DemoData.h"

#include "base/Currency.h"
#include "data/Rotinas.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QTime>

#include <random>

namespace {

// Drawn with pick for supplier contacts and customers; a customer's name joins a first name with
// two last names.
const QStringList kFirstNames = {
    QStringLiteral("Ana"),     QStringLiteral("João"),      QStringLiteral("Maria"),  QStringLiteral("José"),
    QStringLiteral("Antônio"), QStringLiteral("Francisca"), QStringLiteral("Carlos"), QStringLiteral("Luíza"),
    QStringLiteral("Paulo"),   QStringLiteral("Márcia"),    QStringLiteral("Pedro"),  QStringLiteral("Conceição"),
    QStringLiteral("Lucas"),   QStringLiteral("Cláudia"),   QStringLiteral("Rafael"), QStringLiteral("Fátima"),
};
const QStringList kLastNames = {
    QStringLiteral("Silva"),   QStringLiteral("Santos"),    QStringLiteral("Oliveira"),  QStringLiteral("Souza"),
    QStringLiteral("Araújo"),  QStringLiteral("Pereira"),   QStringLiteral("Gonçalves"), QStringLiteral("Lima"),
    QStringLiteral("Ribeiro"), QStringLiteral("Magalhães"), QStringLiteral("Conceição"), QStringLiteral("Simões"),
};
const QStringList kStreets = {
    QStringLiteral("Rua Augusta"),
    QStringLiteral("Av. Paulista"),
    QStringLiteral("Rua da Consolação"),
    QStringLiteral("Rua Vergueiro"),
    QStringLiteral("Av. Brigadeiro Faria Lima"),
    QStringLiteral("Rua São Bento"),
};
const QStringList kDistricts = {
    QStringLiteral("Centro"),    QStringLiteral("Bela Vista"),   QStringLiteral("Liberdade"),
    QStringLiteral("Pinheiros"), QStringLiteral("Vila Mariana"), QStringLiteral("Consolação"),
};

// Product titles: a base and a qualifier; past their combinations a number.
const QStringList kTitleBases = {
    QStringLiteral("Revista Olhar"),  QStringLiteral("Quatro Rodas"),      QStringLiteral("Mundo Estranho"),
    QStringLiteral("Cozinha Fácil"),  QStringLiteral("Saúde & Vida"),      QStringLiteral("Placar"),
    QStringLiteral("Turma da Praça"), QStringLiteral("Cruzadas Ação"),     QStringLiteral("Casa & Jardim"),
    QStringLiteral("Ciência Hoje"),   QStringLiteral("Mangá Sakura"),      QStringLiteral("Folha do Bairro"),
    QStringLiteral("Tricô & Crochê"), QStringLiteral("Guia do Estudante"), QStringLiteral("Viagem Já"),
    QStringLiteral("Álbum Copa"),     QStringLiteral("Pet Mania"),         QStringLiteral("Motor Show"),
    QStringLiteral("Música Total"),   QStringLiteral("Games Pro"),
};
// The empty first entry leaves the first 20 products without a qualifier. 20 bases × 10 qualifiers
// give 200 names before a number is appended.
const QStringList kTitleQualifiers = {
    QString(),
    QStringLiteral("Especial"),
    QStringLiteral("Extra"),
    QStringLiteral("Kids"),
    QStringLiteral("Edição Luxo"),
    QStringLiteral("Coleção"),
    QStringLiteral("Mini"),
    QStringLiteral("Gold"),
    QStringLiteral("Clássicos"),
    QStringLiteral("Premium"),
};
const QStringList kHeadlines = {
    QStringLiteral("Verão sem crise"),       QStringLiteral("Os carros do ano"),    QStringLiteral("Receitas de família"),
    QStringLiteral("Dieta que funciona"),    QStringLiteral("Final do campeonato"), QStringLiteral("Especial de Natal"),
    QStringLiteral("Mistérios do universo"), QStringLiteral("Volta às aulas"),      QStringLiteral("Férias em família"),
    QStringLiteral("Bichos de estimação"),
};

// A supplier made by this run, kept so that each product copies its supplier's discount.
struct Supplier {
    int id;
    Currency discount;
};

struct Periodicity {
    int interval; // days between editions
    int recall;   // days on sale
    int minCopies;
    int maxCopies;
};

// Chosen by (p / 3) % 5, so three products in a row share a periodicity. The same index also picks
// the product's group, in the order the groups are created.
const Periodicity kPeriodicities[] = {
    {1, 1, 10, 30},  // daily newspapers
    {7, 14, 3, 15},  // weekly magazines
    {15, 30, 2, 10}, // fortnightly
    {30, 45, 2, 8},  // monthly
    {60, 90, 1, 5},  // collectables and books
};

// EAN-13 check digit: the first twelve digits are weighted 1, 3, 1, 3…. For "977000000001" the sum
// is 9 + 21 + 7 + 3 = 40, so the digit is (10 − 0) % 10 = 0 and the result is "9770000000010". The
// string needs at least twelve digits.
QString ean13(const QString &twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
        sum += twelve[i].digitValue() * (i % 2 ? 3 : 1);
    }
    return twelve + QString::number((10 - sum % 10) % 10);
}

// Holds the generator, the ids each step creates for the later ones, the running code counters and
// the summary returned by run.
class Filler
{
public:
    Filler(db::Connection &c, int scale, int years, const std::function<void(const QString &)> &progress)
        : m_conn(c)
        , m_scale(scale)
        , m_years(years)
        , m_progress(progress)
        , m_rng(20261213u + static_cast<unsigned>(scale) + 7919u * static_cast<unsigned>(years))
    {
    }

    DemoSummary run();

private:
    // Both bounds are included. pick draws an index from 0 to size − 1, so the list must not be
    // empty.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename T>
    const T &pick(const QList<T> &list)
    {
        return list[between(0, static_cast<int>(list.size()) - 1)];
    }
    void say(const QString &s)
    {
        if (m_progress)
            m_progress(s);
    }

    // Parameters are cleared first so that no value from the previous row stays bound. The result
    // is the first column of the RETURNING row, or 0 when none comes back.
    int insert(db::Statement &st, const QVariantMap &values)
    {
        st.clearParams();
        st.setParams(values);
        st.execute();
        return st.next() ? st.value(0).toInt() : 0;
    }
    // The row with code 1 of a table that existed before the fill; catalogue puts it first in its
    // list.
    int codeOne(const QString &table)
    {
        return m_conn.scalar(QStringLiteral("SELECT ID FROM %1 WHERE CODIGO = 1").arg(table)).toInt();
    }
    // The code the table's insert trigger would give the next row. The
    // generator counts on from it itself: the trigger looks the highest code
    // up for every row, which is most of the cost of a large fill.
    int lastCode(const QString &table)
    {
        // COALESCE makes an empty table yield 0, so the first code generated is 1.
        return m_conn.scalar(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) FROM %1").arg(table)).toInt();
    }
    // Commits what is written so far and goes on in a new transaction. One
    // transaction for millions of rows keeps an undo log that grows with
    // them and makes every row dearer than the one before.
    void checkpoint()
    {
        // Commit first, then start again: the later inserts run in a new transaction on the same
        // connection.
        m_conn.commit();
        m_conn.startTransaction();
    }
    QDate saleDay(const QDate &first, int days);
    QTime saleTime();
    void accountPayments(db::Statement &payment);
    QList<int> catalogue(const QString &table, const QStringList &names);
    void suppliers();
    void people();
    void catalogueAndStock();
    void payments();
    QString phone() { return QStringLiteral("11") + QString::number(between(30000000, 99999999)); }

    db::Connection &m_conn;
    int m_scale;
    int m_years;
    std::function<void(const QString &)> m_progress;
    std::mt19937 m_rng;
    QDate m_today;
    QDate m_opening; // the first day of the years asked, m_today without
    DemoSummary m_sum;
    QList<Supplier> m_suppliers;
    QList<int> m_publishers, m_authors, m_subjects, m_groups, m_sellers, m_customers;
    QMap<int, Currency> m_customerDebt;           // customer: bought on credit (in order, for the same data)
    QMap<int, QMap<int, Currency>> m_monthlyDebt; // customer: month (year * 12 + month): bought on credit
    // Seeded in run with lastCode and incremented before each use, so new rows carry codes from
    // max + 1 on.
    int m_productCode = 0, m_editionCode = 0, m_noteCode = 0, m_callCode = 0, m_customerCode = 0, m_orderCode = 0;
};

QList<int> Filler::catalogue(const QString &table, const QStringList &names)
{
    // Only NOME is written, so each catalogue row gets its code from the table itself.
    QList<int> ids{codeOne(table)};
    db::Statement st(m_conn, QStringLiteral("INSERT INTO %1 (NOME) VALUES (:NOME) RETURNING ID").arg(table));
    for (const QString &n : names) {
        ids.append(insert(st, {{QStringLiteral("NOME"), n}}));
    }
    return ids;
}

void Filler::suppliers()
{
    say(QStringLiteral("Fornecedores e catálogos"));
    struct S {
        const char *name;
        const char *kind;
        int discount;
    };
    const S list[] = {
        {"Lumentra Distribuidora", "Lumentra", 30}, {"Distrib Press", "Distrib", 28},   {"SIC Publicações", "SIC", 25},
        {"Transbanca Logística", "Transbanca", 27}, {"Norte Revistas", "Lumentra", 30}, {"Livraria Central", "Nenhum", 35},
    };
    db::Statement st(
        m_conn, QStringLiteral(
                    "INSERT INTO FORNECEDOR (CODIGOF, NOME, CONTATO, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, FONE1, "
                    "CNPJ, IE, ATIVO, TIPO_ARQUIVO, CADASTRO, PAGAMENTO, DESCONTO, EMAIL) VALUES (:CODIGOF, :NOME, :CONTATO, "
                    ":ENDERECO, :NUMERO, :BAIRRO, 'São Paulo', 'SP', :CEP, :FONE, :CNPJ, 'ISENTO', 'S', :TIPO, :CADASTRO, "
                    ":CADASTRO, :DESCONTO, :EMAIL) RETURNING ID"));
    int n = 0;
    // The suppliers get CODIGOF 101 to 106, registered three years back, with the listed discount
    // as a whole Currency value.
    for (const S &s : list) {
        ++n;
        const Currency discount = Currency::fromInt(s.discount);
        const int id = insert(st, {
                                      {QStringLiteral("CODIGOF"), 100 + n},
                                      {QStringLiteral("NOME"), QString::fromUtf8(s.name)},
                                      {QStringLiteral("CONTATO"), pick(kFirstNames) + u' ' + pick(kLastNames)},
                                      {QStringLiteral("ENDERECO"), pick(kStreets)},
                                      {QStringLiteral("NUMERO"), QString::number(between(10, 2999))},
                                      {QStringLiteral("BAIRRO"), pick(kDistricts)},
                                      {QStringLiteral("CEP"), QStringLiteral("0%1").arg(between(1000000, 5999999))},
                                      {QStringLiteral("FONE"), phone()},
                                      {QStringLiteral("CNPJ"), QStringLiteral("%1000100").arg(between(1000000, 9999999))},
                                      {QStringLiteral("TIPO"), QString::fromUtf8(s.kind)},
                                      {QStringLiteral("CADASTRO"), m_today.addYears(-3)},
                                      {QStringLiteral("DESCONTO"), QVariant::fromValue(discount)},
                                      {QStringLiteral("EMAIL"), QStringLiteral("contato%1@distribuidora.example").arg(n)},
                                  });
        m_suppliers.append({id, discount});
    }
    m_sum.suppliers = n;

    // Each list starts with the pre-existing code-1 row, so products may also point to it.
    m_publishers = catalogue(QStringLiteral("EDITORA"),
                             {QStringLiteral("Editora Horizonte"), QStringLiteral("Editora Três Rios"),
                              QStringLiteral("Grupo Página"), QStringLiteral("Panini do Brasil"),
                              QStringLiteral("Editora Escala"), QStringLiteral("Casa das Letras"),
                              QStringLiteral("Editora Globo Azul"), QStringLiteral("Mythos Quadrinhos")});
    m_authors = catalogue(QStringLiteral("AUTOR"), {QStringLiteral("Redação"), QStringLiteral("Maurício Sousa"),
                                                    QStringLiteral("Clarice Nunes"), QStringLiteral("Jorge Amado Filho"),
                                                    QStringLiteral("Equipe Esportiva"), QStringLiteral("Vários Autores")});
    m_subjects = catalogue(QStringLiteral("ASSUNTO"),
                           {QStringLiteral("Jornal"), QStringLiteral("Gibi"), QStringLiteral("Livro"),
                            QStringLiteral("Colecionável"), QStringLiteral("Figurinhas"), QStringLiteral("Palavras Cruzadas"),
                            QStringLiteral("Culinária"), QStringLiteral("Automóveis"), QStringLiteral("Esportes"),
                            QStringLiteral("Tecnologia")});
    m_groups = catalogue(QStringLiteral("GRUPO"),
                         {QStringLiteral("Diário"), QStringLiteral("Semanal"), QStringLiteral("Quinzenal"),
                          QStringLiteral("Mensal"), QStringLiteral("Especiais")});
}

void Filler::people()
{
    say(QStringLiteral("Clientes e vendedores"));
    // The existing SYSDBA seller is first in m_sellers, followed by the three created below.
    m_sellers.append(m_conn.scalar(QStringLiteral("SELECT ID FROM VENDEDOR WHERE NOME = 'SYSDBA'")).toInt());
    db::Statement seller(
        m_conn,
        QStringLiteral(
            "INSERT INTO VENDEDOR (NOME, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, FONE1, CNPJ, IE, ATIVO, "
            "NASCIMENTO, CADASTRO, PAGAMENTO, COMISSAO) VALUES (:NOME, :ENDERECO, :NUMERO, :BAIRRO, 'São Paulo', 'SP', "
            ":CEP, :FONE, :CNPJ, 'ISENTO', 'S', :NASCIMENTO, :CADASTRO, :CADASTRO, :COMISSAO) RETURNING ID"));
    for (const char *name : {"CAIXA1", "CAIXA2", "GERENTE"}) {
        m_sellers.append(
            insert(seller, {
                               {QStringLiteral("NOME"), QString::fromLatin1(name)},
                               {QStringLiteral("ENDERECO"), pick(kStreets)},
                               {QStringLiteral("NUMERO"), QString::number(between(10, 999))},
                               {QStringLiteral("BAIRRO"), pick(kDistricts)},
                               {QStringLiteral("CEP"), QStringLiteral("0%1").arg(between(1000000, 5999999))},
                               {QStringLiteral("FONE"), phone()},
                               {QStringLiteral("CNPJ"), DigitosCPF(QString::number(between(100000000, 999999999)))},
                               {QStringLiteral("NASCIMENTO"), m_today.addYears(-between(20, 60)).addDays(-between(0, 364))},
                               {QStringLiteral("CADASTRO"), m_today.addYears(-2)},
                               {QStringLiteral("COMISSAO"), QVariant::fromValue(Currency::fromInt(between(1, 5)))},
                           }));
    }

    m_customers.append(1); // the anonymous consumer of counter sales
    db::Statement customer(
        m_conn,
        QStringLiteral(
            "INSERT INTO CLIENTE (CODIGO, NOME, ENDERECO, NUMERO, BAIRRO, CIDADE, UF, CEP, FONE1, FONE2, CNPJ, IE, ATIVO, "
            "NASCIMENTO, CADASTRO, PAGAMENTO, LIMITE, SALDO, EMAIL, OBSERVACAO) VALUES (:CODIGO, :NOME, :ENDERECO, "
            ":NUMERO, :BAIRRO, 'São Paulo', 'SP', :CEP, :FONE1, :FONE2, :CNPJ, 'ISENTO', :ATIVO, :NASCIMENTO, :CADASTRO, "
            ":CADASTRO, :LIMITE, 0, :EMAIL, :OBS) RETURNING ID"));
    // The customers list keeps the consumer at index 0. Random customers are drawn from index 1,
    // which the 40 × scale customers (at least 40) always fill.
    const int count = 40 * m_scale;
    for (int i = 0; i < count; ++i) {
        const QString first = pick(kFirstNames);
        const QString last = pick(kLastNames);
        const QString name = QStringLiteral("%1 %2 %3").arg(first, pick(kLastNames), last).left(30);
        // Codes run on from the last existing one. 30% get a second phone, 95% are active, and
        // LIMITE is 50 to 400 in steps of 50. Registration falls 30 days to the longer of 1500
        // days or the years asked before today.
        m_customers.append(insert(
            customer,
            {
                {QStringLiteral("CODIGO"), ++m_customerCode},
                {QStringLiteral("NOME"), name},
                {QStringLiteral("ENDERECO"), pick(kStreets)},
                {QStringLiteral("NUMERO"), QString::number(between(1, 3000))},
                {QStringLiteral("BAIRRO"), pick(kDistricts)},
                {QStringLiteral("CEP"), QStringLiteral("0%1").arg(between(1000000, 5999999))},
                {QStringLiteral("FONE1"), phone()},
                {QStringLiteral("FONE2"), chance(30) ? QVariant(phone()) : QVariant()},
                {QStringLiteral("CNPJ"), DigitosCPF(QString::number(between(100000000, 999999999)))},
                {QStringLiteral("ATIVO"), chance(95) ? QStringLiteral("S") : QStringLiteral("N")},
                {QStringLiteral("NASCIMENTO"), m_today.addYears(-between(16, 80)).addDays(-between(0, 364))},
                {QStringLiteral("CADASTRO"), m_today.addDays(-between(30, qMax<int>(1500, m_opening.daysTo(m_today))))},
                {QStringLiteral("LIMITE"), QVariant::fromValue(Currency::fromInt(50 * between(1, 8)))},
                {QStringLiteral("EMAIL"),
                 chance(70) ? QVariant(QStringLiteral("cliente%1@correio.example").arg(i + 1)) : QVariant()},
                {QStringLiteral("OBS"), chance(10) ? QVariant(QStringLiteral("Reserva o jornal de domingo")) : QVariant()},
            }));
    }
    m_sum.customers = count;
}

void Filler::catalogueAndStock()
{
    // Prepared once and reused for every row through insert.
    db::Statement product(
        m_conn,
        QStringLiteral(
            "INSERT INTO PRODUTO (CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID, "
            "CODIGO_BARRAS, PRECO, DESCONTO, MINIMO, LOCALIZACAO) VALUES (:CODIGO, :CODIGOF, :NOME, :FORNECEDOR_ID, "
            ":EDITORA_ID, :AUTOR_ID, :ASSUNTO_ID, :GRUPO_ID, :CODIGO_BARRAS, :PRECO, :DESCONTO, :MINIMO, :LOCALIZACAO) "
            "RETURNING ID"));
    db::Statement edition(
        m_conn,
        QStringLiteral(
            "INSERT INTO EDICAO (CODIGO, CODIGOF, TITULO_CAPA, PRODUTO_ID, EDICAO_CAPA, CODIGO_BARRAS, PRECO, LANCAMENTO, "
            "RECOLHIMENTO, TIPO_RECOLHIMENTO, CAPA) VALUES (:CODIGO, :CODIGOF, :TITULO_CAPA, :PRODUTO_ID, :EDICAO_CAPA, "
            ":CODIGO_BARRAS, :PRECO, :LANCAMENTO, :RECOLHIMENTO, :TIPO_RECOLHIMENTO, :CAPA) RETURNING ID"));
    db::Statement note(
        m_conn,
        QStringLiteral("INSERT INTO NOTA (CODIGO, CODIGOF, EMISSAO, ALTERACAO, FECHADA) VALUES (:CODIGO, :CODIGOF, :EMISSAO, "
                       ":EMISSAO, :FECHADA) RETURNING ID"));
    db::Statement noteItem(
        m_conn,
        QStringLiteral(
            "INSERT INTO NOTA_ITEM (ITEM, REMESSA, NOTA_ID, EDICAO_ID) VALUES (:ITEM, :REMESSA, :NOTA_ID, :EDICAO_ID) "
            "RETURNING ID"));
    db::Statement returnCall(
        m_conn,
        QStringLiteral("INSERT INTO CE (CODIGO, CODIGOF, EMISSAO, ALTERACAO, VENCIMENTO, FECHADA) VALUES (:CODIGO, :CODIGOF, "
                       ":EMISSAO, :EMISSAO, :VENCIMENTO, 'S') RETURNING ID"));
    db::Statement returnItem(
        m_conn,
        QStringLiteral(
            "INSERT INTO CE_ITEM (ITEM, REMESSA, ENCALHE, VENDA, CE_ID, EDICAO_ID) VALUES (:ITEM, :REMESSA, :ENCALHE, "
            ":VENDA, :CE_ID, :EDICAO_ID) RETURNING ID"));
    db::Statement sale(
        m_conn, QStringLiteral(
                    "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, VALOR, DATA, HORA) "
                    "VALUES (:VENDEDOR_ID, :CLIENTE_ID, :EDICAO_ID, :HISTORICO_ID, :QUANTIDADE, :VALOR, :DATA, :HORA) "
                    "RETURNING ID"));

    // A note or return call already made, with its last item number, so later editions append
    // items 2, 3… to it.
    struct Doc {
        int id;
        int items;
    };
    QHash<QString, Doc> notes;   // supplier + delivery date
    QHash<QString, Doc> returns; // supplier + recall week

    // A thousand products per unit of scale, each with 5 to 15 editions unless the years asked cap
    // them.
    const int products = 1000 * m_scale;
    const int bases = static_cast<int>(kTitleBases.size());
    const int qualifiers = static_cast<int>(kTitleQualifiers.size());
    const int openDays = static_cast<int>(m_opening.daysTo(m_today));
    for (int p = 0; p < products; ++p) {
        // Progress is reported every 500 products, and every 200 products the work is committed.
        if (p % 500 == 0) {
            say(QStringLiteral("Produtos e edições: %1 de %2").arg(p).arg(products));
        }
        if (p % 200 == 0 && p > 0) {
            checkpoint();
        }
        // p = 25: base 25 % 20 = 5 ("Placar") and qualifier (25 / 20) % 10 = 1, giving "Placar
        // Especial". p = 205: base 5, qualifier 0 (none), and p ≥ 200 appends 205 / 200 + 1 = 2,
        // giving "Placar 2".
        QString name = kTitleBases[p % bases];
        const QString qualifier = kTitleQualifiers[(p / bases) % qualifiers];
        if (!qualifier.isEmpty()) {
            name += u' ' + qualifier;
        }
        if (p >= bases * qualifiers) {
            name += u' ' + QString::number(p / (bases * qualifiers) + 1);
        }
        name = name.left(30);
        // Suppliers are taken in turn.
        const Supplier &supplier = m_suppliers[p % m_suppliers.size()];
        const Periodicity &period = kPeriodicities[(p / 3) % 5];
        // A whole number of 4 to 45 units plus 9000 raw units; the same price goes to every
        // edition of the product.
        const Currency price = Currency::fromRaw(Currency::Scale * between(4, 45) + 9000);
        // "977" plus p + 1 padded to nine digits, then the check digit. Each edition appends its
        // number modulo 100000 in five digits.
        const QString barcode = ean13(QStringLiteral("977%1").arg(p + 1, 9, 10, QLatin1Char('0')));
        const int productId = insert(
            product,
            {
                {QStringLiteral("CODIGO"), ++m_productCode},
                {QStringLiteral("CODIGOF"), 20000 + p},
                {QStringLiteral("NOME"), name},
                {QStringLiteral("FORNECEDOR_ID"), supplier.id},
                {QStringLiteral("EDITORA_ID"), pick(m_publishers)},
                {QStringLiteral("AUTOR_ID"), pick(m_authors)},
                {QStringLiteral("ASSUNTO_ID"), pick(m_subjects)},
                {QStringLiteral("GRUPO_ID"), m_groups[qMin<int>((p / 3) % 5, static_cast<int>(m_groups.size()) - 1)]},
                {QStringLiteral("CODIGO_BARRAS"), barcode},
                {QStringLiteral("PRECO"), QVariant::fromValue(price)},
                {QStringLiteral("DESCONTO"), QVariant::fromValue(supplier.discount)},
                {QStringLiteral("MINIMO"), between(0, 3)},
                {QStringLiteral("LOCALIZACAO"), QStringLiteral("Prateleira %1%2").arg(QChar(u'A' + p % 6)).arg(p % 9 + 1)},
            });
        ++m_sum.products;

        int editions = between(5, 15);
        const int firstNumber = between(1, 900);
        // The newest edition is launched offset + 1 days before today, so offset staggers the
        // titles within one interval.
        int offset = between(0, period.interval - 1);
        // Example: 365 days asked and a 30-day interval give at most (365 − 31) / 30 + 1 = 12
        // editions. latest is then 364 − 330 = 34, so the oldest launch is at most 33 + 330 + 1 =
        // 364 days back, inside the years. The 10% that keep their small offset are the titles
        // still running.
        if (m_years > 0) {
            // Over the years: one title in ten still runs, the others
            // ceased on a day of the years asked. All start within them.
            editions = qMax(1, qMin(editions, (openDays - period.interval - 1) / period.interval + 1));
            const int latest = openDays - 1 - (editions - 1) * period.interval;
            if (!chance(10) && latest > offset) {
                offset = between(offset, latest - 1);
            }
        }
        for (int k = 0; k < editions; ++k) {
            // k runs from the oldest edition to the newest, one interval apart.
            const QDate launch = m_today.addDays(-((editions - 1 - k) * period.interval + offset) - 1);
            const QDate recall = launch.addDays(period.recall);
            const int number = firstNumber + k;
            const bool partial = chance(10);
            const int editionId = insert(
                edition, {
                             {QStringLiteral("CODIGO"), ++m_editionCode},
                             {QStringLiteral("CODIGOF"), 300000 + m_sum.editions},
                             {QStringLiteral("TITULO_CAPA"), pick(kHeadlines)},
                             {QStringLiteral("PRODUTO_ID"), productId},
                             {QStringLiteral("EDICAO_CAPA"), QString::number(number)},
                             {QStringLiteral("CODIGO_BARRAS"),
                              barcode + QStringLiteral("%1").arg(number % 100000, 5, 10, QLatin1Char('0'))},
                             {QStringLiteral("PRECO"), QVariant::fromValue(price)},
                             {QStringLiteral("LANCAMENTO"), launch},
                             {QStringLiteral("RECOLHIMENTO"), recall},
                             {QStringLiteral("TIPO_RECOLHIMENTO"), partial ? QStringLiteral("P") : QStringLiteral("T")},
                             {QStringLiteral("CAPA"), QStringLiteral("%1-%2").arg(barcode).arg(number)},
                         });
            ++m_sum.editions;

            // Delivered on the supplier's note of the launch day.
            const QString noteKey = QStringLiteral("%1|%2").arg(supplier.id).arg(launch.toJulianDay());
            auto nit = notes.find(noteKey);
            if (nit == notes.end()) {
                const int noteId = insert(note, {
                                                    {QStringLiteral("CODIGO"), ++m_noteCode},
                                                    {QStringLiteral("CODIGOF"), 500000 + static_cast<int>(notes.size())},
                                                    {QStringLiteral("EMISSAO"), launch},
                                                    {QStringLiteral("FECHADA"),
                                                     launch.daysTo(m_today) > 7 ? QStringLiteral("S") : QStringLiteral("N")},
                                                });
                nit = notes.insert(noteKey, {noteId, 0});
                ++m_sum.notes;
            }
            int copies = between(period.minCopies, period.maxCopies);
            if (m_years > 0) {
                // Integer arithmetic: 9 copies become 15, 2 become 3.
                copies = copies * 5 / 3; // a busy shop
            }
            insert(noteItem, {
                                 {QStringLiteral("ITEM"), ++nit->items},
                                 {QStringLiteral("REMESSA"), copies},
                                 {QStringLiteral("NOTA_ID"), nit->id},
                                 {QStringLiteral("EDICAO_ID"), editionId},
                             });
            ++m_sum.noteItems;

            // Sales over the days on sale so far.
            const QDate lastSaleDay = qMin(recall, m_today);
            const int daysOnSale = qMax<qint64>(1, launch.daysTo(lastSaleDay) + 1);
            // The share of the days on sale already gone, capped at 100.
            const int elapsedShare = static_cast<int>(qMin<qint64>(100, 100 * (launch.daysTo(m_today) + 1)
                                                                            / qMax(1, period.recall)));
            int sold = 0;
            // Computed left to right in integers. With 10 copies, a draw of 50 and 4 days of a
            // 14-day recall (100 × 4 / 14 = 28%), toSell is 10 × 50 / 100 × 28 / 100 = 1.
            int toSell = copies * between(10, 95) / 100 * elapsedShare / 100;

            while (toSell > 0) {
                // One copy 80% of the time, otherwise two, but never more than remain to sell.
                const int qty = qMin(toSell, chance(80) ? 1 : 2);
                toSell -= qty;
                const int roll = between(1, 100);
                // Rolls 1–65 give history 1, 66–70 give 2, 71–80 give 3, 81–88 give 4, 89–92 give
                // 5 and 93–100 give 8. History 8 always has a named customer; the others have one
                // 15% of the time.
                int history = roll <= 65 ? 1 : roll <= 70 ? 2 : roll <= 80 ? 3 : roll <= 88 ? 4 : roll <= 92 ? 5 : 8;
                int customerId = 1;
                if (history == 8 || chance(15)) {
                    customerId = m_customers[between(1, static_cast<int>(m_customers.size()) - 1)];
                }
                // Without years the day and time are uniform. With years the sale is weighted
                // toward the first days, weekdays and the busy hours.
                const QDate day = m_years > 0 ? saleDay(launch, daysOnSale) : launch.addDays(between(0, daysOnSale - 1));
                const QTime time = m_years > 0 ? saleTime() : QTime(between(7, 21), between(0, 59), between(0, 59));
                // History 8 is recorded as credit twice: the total for the payments without years,
                // and the month for the monthly payments.
                if (history == 8) {
                    m_customerDebt[customerId] += price * qty;
                    m_monthlyDebt[customerId][day.year() * 12 + day.month() - 1] += price * qty;
                }
                insert(sale, {
                                 {QStringLiteral("VENDEDOR_ID"), pick(m_sellers)},
                                 {QStringLiteral("CLIENTE_ID"), customerId},
                                 {QStringLiteral("EDICAO_ID"), editionId},
                                 {QStringLiteral("HISTORICO_ID"), history},
                                 {QStringLiteral("QUANTIDADE"), qty},
                                 {QStringLiteral("VALOR"), QVariant::fromValue(price)},
                                 {QStringLiteral("DATA"), day},
                                 {QStringLiteral("HORA"), time},
                             });
                ++m_sum.movements;
                sold += qty;
            }

            // Past its recall date the edition was settled on a return call:
            // the unsold copies went back, the sold ones were paid.
            if (recall < m_today) {
                // Qt counts Monday as 1, so a Thursday recall (4) goes back 3 days to its Monday.
                // One call per supplier per week, due the following Sunday.
                const QDate week = recall.addDays(-(recall.dayOfWeek() - 1));
                const QString ceKey = QStringLiteral("%1|%2").arg(supplier.id).arg(week.toJulianDay());
                auto cit = returns.find(ceKey);
                if (cit == returns.end()) {
                    const int ceId = insert(returnCall,
                                            {
                                                {QStringLiteral("CODIGO"), ++m_callCode},
                                                {QStringLiteral("CODIGOF"), 700000 + static_cast<int>(returns.size())},
                                                {QStringLiteral("EMISSAO"), week},
                                                {QStringLiteral("VENCIMENTO"), week.addDays(6)},
                                            });
                    cit = returns.insert(ceKey, {ceId, 0});
                    ++m_sum.returnCalls;
                }
                // REMESSA equals ENCALHE plus VENDA for every item.
                insert(returnItem, {
                                       {QStringLiteral("ITEM"), ++cit->items},
                                       {QStringLiteral("REMESSA"), copies},
                                       {QStringLiteral("ENCALHE"), copies - sold},
                                       {QStringLiteral("VENDA"), sold},
                                       {QStringLiteral("CE_ID"), cit->id},
                                       {QStringLiteral("EDICAO_ID"), editionId},
                                   });
                ++m_sum.returnItems;
            }
        }
    }
}

// A day of the `days` from `first` on which a copy sold: an edition sells
// most in its first days, on weekdays more than on Saturdays, on Sundays
// least.
QDate Filler::saleDay(const QDate &first, int days)
{
    for (;;) {
        // The smaller of two draws favours early days. With days = 4 the offsets 0 to 3 come out
        // 7/16, 5/16, 3/16 and 1/16 of the time before the weekday filter. A day that fails the
        // filter is drawn again, so days must be at least 1.
        const QDate day = first.addDays(qMin(between(0, days - 1), between(0, days - 1)));
        const int weekday = day.dayOfWeek();
        if (chance(weekday <= 5 ? 100 : weekday == 6 ? 70 : 35)) {
            return day;
        }
    }
}

// The hour of a sale: the shop opens at six; the morning, when the papers
// come, is the busiest, then the lunch hour and the way home.
QTime Filler::saleTime()
{
    // The weights add up to 115, the range of the roll. Roll 20: 20 − 5 = 15 (7h), 15 − 10 = 5
    // (8h), 5 ≤ 14 gives 8h. qMin keeps the hour at 21 at most.
    static const int kWeights[] = {5, 10, 14, 13, 11, 9, 9, 6, 5, 5, 6, 8, 7, 4, 2, 1}; // 6h to 21h
    int roll = between(1, 115);
    int hour = 6;
    for (const int w : kWeights) {
        if (roll <= w) {
            break;
        }
        roll -= w;
        ++hour;
    }
    return QTime(qMin(hour, 21), between(0, 59), between(0, 59));
}

// Over the years the customers on account pay at the start of a month what
// they owe up to then, most of them all of it, some part, a few skip a month.
void Filler::accountPayments(db::Statement &payment)
{
    int customers = 0;
    for (auto it = m_monthlyDebt.cbegin(); it != m_monthlyDebt.cend(); ++it) {
        // Committed every 100 customers.
        if (++customers % 100 == 0) {
            checkpoint();
        }
        Currency owed;
        const auto &months = it.value();
        // From the customer's first month with credit up to the month before the current one.
        // Unpaid amounts carry over into owed.
        const int first = months.firstKey();
        const int current = m_today.year() * 12 + m_today.month() - 1;
        for (int month = first; month < current; ++month) {
            owed += months.value(month);
            if (owed.isZero() || chance(10)) {
                continue;
            }
            // 70% pay all they owe, the others 30 to 90% of it, brought to two decimal places
            // through toScaled(2) and fromScaled.
            const Currency paid = Currency::fromScaled((chance(70) ? owed : owed * between(30, 90) / 100).toScaled(2), 2);
            if (paid.isZero()) {
                continue;
            }
            // The first working days of the next month.
            QDate day((month + 1) / 12, (month + 1) % 12 + 1, between(1, 8));
            if (day.dayOfWeek() == 7) {
                day = day.addDays(1);
            }
            if (day > m_today) {
                // Later months fall later still, so the customer's remaining months are skipped.
                break;
            }
            insert(payment, {
                                {QStringLiteral("VENDEDOR_ID"), pick(m_sellers)},
                                {QStringLiteral("CLIENTE_ID"), it.key()},
                                {QStringLiteral("VALOR"), QVariant::fromValue(paid)},
                                {QStringLiteral("DATA"), day},
                                {QStringLiteral("HORA"), saleTime()},
                            });
            ++m_sum.movements;
            owed -= paid;
        }
    }
}

void Filler::payments()
{
    say(QStringLiteral("Pagamentos de clientes"));
    db::Statement payment(
        m_conn,
        QStringLiteral(
            "INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, COMPLEMENTO, QUANTIDADE, VALOR, DATA, HORA) "
            "VALUES (:VENDEDOR_ID, :CLIENTE_ID, 1, 'Pagamento', 1, :VALOR, :DATA, :HORA) RETURNING ID"));
    if (m_years > 0) {
        accountPayments(payment);
    }
    // Runs only without years; with years accountPayments has already settled the credit month by
    // month.
    for (auto it = m_customerDebt.begin(); it != m_customerDebt.end() && m_years == 0; ++it) {
        // Most customers paid most of what they bought on credit.
        if (!chance(80)) {
            continue;
        }
        // Half to all of the total, brought to two decimal places like the monthly payments.
        const Currency paid = Currency::fromScaled((it.value() * between(50, 100) / 100).toScaled(2), 2);
        if (paid.isZero()) {
            continue;
        }
        insert(payment, {
                            {QStringLiteral("VENDEDOR_ID"), pick(m_sellers)},
                            {QStringLiteral("CLIENTE_ID"), it.key()},
                            {QStringLiteral("VALOR"), QVariant::fromValue(paid)},
                            {QStringLiteral("DATA"), m_today.addDays(-between(0, 20))},
                            {QStringLiteral("HORA"), QTime(between(8, 20), between(0, 59))},
                        });
        ++m_sum.movements;
    }

    // INSERT … SELECT takes the first product whose code is at least the drawn number. No row is
    // inserted when none matches, though the order number has already been used.
    db::Statement order(
        m_conn,
        QStringLiteral(
            "INSERT INTO ENCOMENDA (CODIGO, PRODUTO_ID, CLIENTE_ID, VENDEDOR_ID, CADASTRO, PEDIDO, ESTOQUE, ENTREGA, EMAIL, "
            "OBSERVACAO) SELECT FIRST 1 CAST(:NUMERO AS INTEGER), P.ID, :CLIENTE_ID, :VENDEDOR_ID, :CADASTRO, :PEDIDO, 'N', 'N', 'S', :OBS "
            "FROM PRODUTO P WHERE P.CODIGO >= :CODIGO ORDER BY P.CODIGO"));
    for (int i = 0; i < 10 * m_scale; ++i) {
        order.clearParams();
        order.setParams({
            {QStringLiteral("NUMERO"), ++m_orderCode},
            {QStringLiteral("CLIENTE_ID"), m_customers[between(1, static_cast<int>(m_customers.size()) - 1)]},
            {QStringLiteral("VENDEDOR_ID"), pick(m_sellers)},
            {QStringLiteral("CADASTRO"), m_today.addDays(-between(0, 60))},
            {QStringLiteral("PEDIDO"), chance(50) ? QStringLiteral("S") : QStringLiteral("N")},
            {QStringLiteral("OBS"), QStringLiteral("Avisar quando chegar")},
            {QStringLiteral("CODIGO"), between(1, m_sum.products)},
        });
        order.execute();
    }
}

DemoSummary Filler::run()
{
    // The server's date anchors every date of the fill.
    m_today = m_conn.scalar(QStringLiteral("SELECT CURRENT_DATE FROM RDB$DATABASE")).toDate();
    m_opening = m_today.addYears(-m_years);
    // The counters are read before any insert, so they start after the rows already in the
    // database.
    m_productCode = lastCode(QStringLiteral("PRODUTO"));
    m_editionCode = lastCode(QStringLiteral("EDICAO"));
    m_noteCode = lastCode(QStringLiteral("NOTA"));
    m_callCode = lastCode(QStringLiteral("CE"));
    m_customerCode = lastCode(QStringLiteral("CLIENTE"));
    m_orderCode = lastCode(QStringLiteral("ENCOMENDA"));
    suppliers();
    people();
    catalogueAndStock();
    payments();
    return m_sum;
}

} // namespace

DemoSummary fillDemoData(db::Connection &connection, int scale, const std::function<void(const QString &)> &progress,
                         int years)
{
    if (scale < 1) {
        throw db::DbError(QStringLiteral("A escala deve ser 1 ou mais."));
    }
    if (years < 0) {
        throw db::DbError(QStringLiteral("Os anos de movimento devem ser 0 ou mais."));
    }
    // checkpoint commits and restarts this transaction along the way. Only the last stretch is
    // committed here, so a failure undoes just the work since the last checkpoint.
    db::TransactionGuard transaction(connection);
    Filler filler(connection, scale, years, progress);
    const DemoSummary summary = filler.run();
    transaction.commit();

    // The indexes were made on empty tables; their selectivity must be read
    // again or the optimizer takes the new thousands of rows for a handful.
    if (progress) {
        progress(QStringLiteral("Estatísticas dos índices"));
    }
    const auto indexes = connection.query(
        QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    // Each user index (system flag 0 or null) is recomputed; the name is quoted so it is used
    // exactly as stored.
    for (const auto &row : indexes.rows) {
        connection.execute(QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(row[0].toString()));
    }
    return summary;
}
