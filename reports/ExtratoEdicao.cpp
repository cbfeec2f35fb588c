/*
 * Builds the edition statement from three sections (notas, movimentos, chamadas). Each section is
 * a table of cells placed by an offset and an alignment. All of a section's rows and its totals
 * row are built in memory before anything is printed, and a section with no rows prints nothing.
 * Above the sections sit a product line and an edition line. The page header is only the common
 * one. The body captures the data module and the statement by reference, so both must outlive the
 * run.
 */
#include "reports/ExtratoEdicao.h"

#include "data/ExtratoEdicao.h"
#include "base/Formatos.h"
#include "reports/ModuloRelatorio.h"

#include <QStringList>

#include <vector>

namespace {

// A text of a section at `x` millimetres from the left margin (the right
// edge when `x` is negative), left- or right-aligned there.
struct Celula {
    QString texto;
    // Millimetres from the left margin; any negative value stands for the right edge.
    double x;
    bool direita;
};
using Linha = std::vector<Celula>;

// Marks a cell anchored at the right edge; the printer tests only for a negative x.
constexpr double Borda = -1;

// Printed as titles, rule, rows with separators, rule, totals, rule.
struct Secao {
    Linha titulos;
    std::vector<Linha> linhas;
    Linha totais;
};

void imprimir(rel::Impressao &p, const Linha &linha)
{
    const double m = p.margens.esquerda;
    for (const Celula &c : linha) {
        // With a 10 mm margin, x = 45 prints at 55 mm; Borda prints at BordaDireita().
        const double x = c.x < 0 ? p.BordaDireita() : m + c.x;
        if (c.direita) {
            p.PrintRight(c.texto, x);
        } else {
            p.PrintLeft(c.texto, x);
        }
    }
}

void imprimir(TdmR &dmR, rel::Impressao &p, const Secao &s)
{
    // An empty section prints neither its titles nor its totals.
    if (s.linhas.empty()) {
        return;
    }
    // Two advances set each section apart from the rule that ends what comes before it.
    dmR.ProximaLinha(p);
    dmR.ProximaLinha(p);
    imprimir(p, s.titulos);
    dmR.Regua(p);
    dmR.ProximaLinha(p);
    for (std::size_t i = 0; i < s.linhas.size(); ++i) {
        imprimir(p, s.linhas[i]);
        // No separator after the last row, so the closing rule follows it directly.
        if (i + 1 < s.linhas.size()) {
            // The separator counts the rows of its section.
            dmR.Separar(p, static_cast<int>(i + 1), false);
            dmR.ProximaLinha(p);
        }
    }
    dmR.Regua(p);
    dmR.ProximaLinha(p);
    imprimir(p, s.totais);
    dmR.Regua(p);
}

QString inteiro(qint64 n)
{
    return fmt::numero(u",##0", n);
}

QString moeda(Currency v)
{
    return fmt::moeda(v);
}

Secao notas(const ExtratoEdicao &x)
{
    Secao s;
    s.titulos = {{QStringLiteral("Emissão"), 0, false},      {QStringLiteral("Nota Código"), 45, true},
                 {QStringLiteral("Nota Códigof"), 70, true}, {QStringLiteral("Usuário"), 108, false},
                 {QStringLiteral("Remessa"), 155, true},     {QStringLiteral("Preço"), 170, true},
                 {QStringLiteral("Total"), Borda, true}};
    qint64 remessa = 0;
    Currency total;
    for (const ExtratoEdicao::Nota &n : x.notas) {
        // Line value is price times copies sent; for example, 12 copies at 2,50 give 30,00, which
        // is added to the section total.
        const Currency linha = n.preco * n.remessa;
        s.linhas.push_back({{fmt::data(n.emissao), 0, false},
                            {n.codigo, 45, true},
                            {n.codigof, 70, true},
                            {n.usuario.left(20), 108, false},
                            {inteiro(n.remessa), 155, true},
                            {moeda(n.preco), 170, true},
                            {moeda(linha), Borda, true}});
        remessa += n.remessa;
        total += linha;
    }
    // Totals: the note count in the code column at 45, the summed copies under Remessa, the summed
    // value at the right edge.
    s.totais = {{QStringLiteral("Total"), 0, false},
                {inteiro(qint64(x.notas.size())), 45, true},
                {inteiro(remessa), 155, true},
                {moeda(total), Borda, true}};
    return s;
}

Secao movimentos(const ExtratoEdicao &x)
{
    Secao s;
    s.titulos = {{QStringLiteral("Data"), 0, false},       {QStringLiteral("Hora"), 22, false},
                 {QStringLiteral("Histórico"), 34, false}, {QStringLiteral("Cliente"), 71, false},
                 {QStringLiteral("Vendedor"), 108, false}, {QStringLiteral("Quantidade"), 155, true},
                 {QStringLiteral("Valor"), 170, true},     {QStringLiteral("Total"), Borda, true}};
    qint64 quantidade = 0;
    Currency total;
    for (const ExtratoEdicao::Movimento &m : x.movimentos) {
        // Line value is unit value times quantity, summed into the section total.
        const Currency linha = m.valor * m.quantidade;
        s.linhas.push_back({{fmt::data(m.data), 0, false},
                            {m.hora.toString(QStringLiteral("hh:mm")), 22, false},
                            {m.historico.left(20), 34, false},
                            {m.cliente.left(20), 71, false},
                            {m.vendedor.left(20), 108, false},
                            {inteiro(m.quantidade), 155, true},
                            {moeda(m.valor), 170, true},
                            {moeda(linha), Borda, true}});
        quantidade += m.quantidade;
        total += linha;
    }
    // The movement count sits at 45 mm, the summed quantity under Quantidade and the summed value
    // at the right edge.
    s.totais = {{QStringLiteral("Total"), 0, false},
                {inteiro(qint64(x.movimentos.size())), 45, true},
                {inteiro(quantidade), 155, true},
                {moeda(total), Borda, true}};
    return s;
}

Secao chamadas(const ExtratoEdicao &x)
{
    Secao s;
    s.titulos = {{QStringLiteral("Emissão"), 0, false},    {QStringLiteral("CE Código"), 45, true},
                 {QStringLiteral("CE Códigof"), 70, true}, {QStringLiteral("Usuário"), 72, false},
                 {QStringLiteral("Rem"), 125, true},       {QStringLiteral("Enc"), 140, true},
                 {QStringLiteral("Ven"), 155, true},       {QStringLiteral("Preço"), 170, true},
                 {QStringLiteral("Total"), Borda, true}};
    // Sent, returned and sold copies are totalled separately; only the sold ones enter the value.
    qint64 remessa = 0, encalhe = 0, venda = 0;
    Currency total;
    for (const ExtratoEdicao::Chamada &c : x.chamadas) {
        // The value of the copies sold, not of those returned.
        const Currency linha = c.preco * c.venda;
        s.linhas.push_back({{fmt::data(c.emissao), 0, false},
                            {c.codigo, 45, true},
                            {c.codigof, 70, true},
                            {c.usuario.left(20), 72, false},
                            {inteiro(c.remessa), 125, true},
                            {inteiro(c.encalhe), 140, true},
                            {inteiro(c.venda), 155, true},
                            {moeda(c.preco), 170, true},
                            {moeda(linha), Borda, true}});
        remessa += c.remessa;
        encalhe += c.encalhe;
        venda += c.venda;
        total += linha;
    }
    // Each of the three copy totals sits under its own column head, with the count at 45 mm.
    s.totais = {{QStringLiteral("Total"), 0, false}, {inteiro(qint64(x.chamadas.size())), 45, true},
                {inteiro(remessa), 125, true},       {inteiro(encalhe), 140, true},
                {inteiro(venda), 155, true},         {moeda(total), Borda, true}};
    return s;
}

} // namespace

void PrepararExtratoEdicao(TdmR &dmR, const ExtratoEdicao &x)
{
    rel::Impressao &imp = dmR.rvsRelatorio;
    imp.Titulo = QStringLiteral("Extrato Edição");
    imp.aoCabecalho = [&dmR](rel::Impressao &p) { dmR.Cabecalho(p); };
    imp.aoCorpo = [&dmR, &x](rel::Impressao &p) {
        // Product line: the codes end at 45 and 70 mm and the name starts at 72 mm, the same
        // columns the edition line uses.
        imprimir(p, {{QStringLiteral("Produto"), 0, false},
                     {x.produtoCodigo, 45, true},
                     {x.produtoCodigof, 70, true},
                     {x.produtoNome, 72, false}});
        p.NewLine();
        imprimir(p, {{QStringLiteral("Edição"), 0, false},
                     {x.codigo, 45, true},
                     {x.codigof, 70, true},
                     {x.tituloCapa, 72, false},
                     {x.edicaoCapa, 150, true},
                     {moeda(x.preco), Borda, true}});
        // This rule closes the heading block; each section then adds its own spacing before its
        // titles.
        dmR.Regua(p);
        // The sections are rebuilt each time the body runs, from the statement's current data, and
        // are printed in this fixed order.
        for (const Secao &s : {notas(x), movimentos(x), chamadas(x)}) {
            imprimir(dmR, p, s);
        }
    };
}
