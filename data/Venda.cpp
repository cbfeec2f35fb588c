#include "data/Venda.h"

#include "data/Consultas.h"
#include "data/ModuloDados.h"
#include "base/Prompt.h"
#include "data/Referencias.h"
#include "data/Transacao.h"
#include "data/Credito.h"
#include "dataset/Field.h"
#include "dataset/Provider.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "db/Statement.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// The edition a line takes, with its product's name and minimum and the
// copies on hand.
const QString SelectEdicao = QStringLiteral(
    "SELECT FIRST 1 E.ID, E.CODIGO, E.CODIGO_BARRAS, P.NOME, E.TITULO_CAPA, E.EDICAO_CAPA, E.PRECO, E.CAPA, "
    "P.MINIMO, E.REMESSA - E.ENCALHE - MAXVALUE(E.VENDA, E.PAGO) AS ESTOQUE "
    "FROM EDICAO E JOIN PRODUTO P ON P.ID = E.PRODUTO_ID ");
const QString ComEstoque = QStringLiteral("AND E.REMESSA - E.ENCALHE - E.VENDA > 0 ");
const QString MaisNova = QStringLiteral("ORDER BY E.ID DESC");

enum class Entrada { Barras, Codigo, Nome, Titulo };

} // namespace

struct Venda::Dados {
    std::unique_ptr<RecordSet> linhas;
    // See edicaoSemEstoque() and ultima().
    int semEstoque = 0;
    std::unique_ptr<Venda> ultima;
    // The product bar code whose editions F7 lists (see edicoesParaEscolher).
    QString produtoBarras;
    // The edition found by the last look-up. The look-ups run at every scan:
    // one record set and one provider keep their fields and statements.
    RecordSet achado{QStringLiteral("cdsVendaEdicao")};
    std::unique_ptr<Provider> provedor;

    const RecordSet &buscar(TdmA &dm, const QString &sql, const QVariant &valor)
    {
        if (!provedor) {
            provedor = std::make_unique<Provider>(dm.Conexao(), QString());
        }
        achado.commandText = sql;
        provedor->open(achado, {valor});
        return achado;
    }
};

const QStringList &Venda::Historicos()
{
    static const QStringList lista = {QStringLiteral("Dinheiro"),   QStringLiteral("Cheque"),
                                      QStringLiteral("Visa"),       QStringLiteral("Mastercard"),
                                      QStringLiteral("Convênio 1"), QStringLiteral("Convênio 2"),
                                      QStringLiteral("Convênio 3"), QStringLiteral("Fiado")};
    return lista;
}

Venda::Venda(TdmA &dm) : d(std::make_unique<Dados>()), m_dm(dm)
{
    d->linhas = std::make_unique<RecordSet>(QStringLiteral("cdsVenda"));
    RecordSet &rs = *d->linhas;
    const struct {
        const char *nome;
        FieldType tipo;
        int tamanho;
        const char *rotulo;
    } campos[] = {
        {"QUANTIDADE", FieldType::Integer, 0, "Quantidade"},
        {"CODIGO_BARRAS", FieldType::String, 18, "Código Barras"},
        {"EDICAO_ID", FieldType::Integer, 0, "Edição ID"},
        {"EDICAO_CODIGO", FieldType::Integer, 0, "Edição Código"},
        {"PRODUTO_NOME", FieldType::String, 30, "Produto Nome"},
        {"TITULO_CAPA", FieldType::String, 30, "Título Capa"},
        {"EDICAO_CAPA", FieldType::String, 6, "Edição Capa"},
        {"PRECO", FieldType::Currency, 0, "Preço"},
        {"CAPA", FieldType::String, 20, "Capa"},
        {"ESTOQUE", FieldType::Integer, 0, "Estoque"},
        {"MINIMO", FieldType::Integer, 0, "Mínimo"},
    };
    for (const auto &c : campos) {
        Field &f = rs.addField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        f.displayLabel = QString::fromUtf8(c.rotulo);
    }
    rs.createDataSet();
    rs.fieldByName("EDICAO_ID").visible = false;
    rs.fieldByName("CAPA").visible = false;
    rs.fieldByName("PRECO").displayFormat = QStringLiteral(",#0.00");
    // The price is the edition's: no discount at the counter.
    for (const char *n : {"EDICAO_CAPA", "PRECO", "ESTOQUE", "MINIMO"}) {
        rs.fieldByName(n).readOnly = true;
    }
    rs.fieldByName("QUANTIDADE").onValidate = [](Field &f) {
        if (f.isNull() || f.asInteger() < 1) {
            throw Erro(QStringLiteral("A quantidade deve ser 1 ou mais."));
        }
    };

    const auto buscar = [this](Entrada entrada, Field &f, const QString &texto) {
        RecordSet &r = f.dataSet();
        const QString t = texto.trimmed();
        if (t.isEmpty()) {
            return;
        }
        d->produtoBarras.clear();
        d->semEstoque = 0;
        const QString estoqueSql = estoque ? ComEstoque : QString();
        const RecordSet *achado = nullptr;
        // Without the stock condition: the statement and its value.
        QString semFiltro;
        QVariant valorSemFiltro;
        switch (entrada) {
        case Entrada::Barras: {
            const QString onde = SelectEdicao + QStringLiteral("WHERE E.CODIGO_BARRAS = :CODIGO_BARRAS ");
            achado = &d->buscar(m_dm, onde + estoqueSql + MaisNova, t);
            semFiltro = onde + MaisNova;
            valorSemFiltro = t;
            break;
        }
        case Entrada::Codigo: {
            bool ok = false;
            const int codigo = t.toInt(&ok);
            if (ok) {
                achado = &d->buscar(m_dm, SelectEdicao + QStringLiteral("WHERE E.CODIGO = :CODIGO"), codigo);
            }
            break;
        }
        case Entrada::Nome:
        case Entrada::Titulo: {
            // A word the name begins with first; only then anywhere in it.
            const QString coluna = entrada == Entrada::Nome ? QStringLiteral("P.NOME") : QStringLiteral("E.TITULO_CAPA");
            const QString onde = SelectEdicao + QStringLiteral("WHERE %1 LIKE :PADRAO ").arg(coluna);
            achado = &d->buscar(m_dm, onde + estoqueSql + MaisNova, t.left(29) + u'%');
            if (achado->isEmpty()) {
                achado = &d->buscar(m_dm, onde + estoqueSql + MaisNova, PadraoNome(t));
            }
            semFiltro = onde + MaisNova;
            valorSemFiltro = PadraoNome(t);
            break;
        }
        }
        if (achado && achado->isEmpty() && estoque && !semFiltro.isEmpty()) {
            // Not among the editions in stock: the one the clerk holds may be
            // there with no copies recorded (a delivery not keyed yet).
            const RecordSet &semEstoque = d->buscar(m_dm, semFiltro, valorSemFiltro);
            if (!semEstoque.isEmpty()) {
                d->semEstoque = semEstoque.fieldByName("CODIGO").asInteger();
                if (aviso) {
                    aviso(QStringLiteral("%1 %2 sem estoque registrado: F7 vende assim mesmo")
                              .arg(semEstoque.fieldByName("NOME").asString(),
                                   semEstoque.fieldByName("EDICAO_CAPA").asString())
                              .simplified());
                }
                return;
            }
        }
        if (!achado || achado->isEmpty()) {
            QString mensagem = t + QStringLiteral(" Não encontrou");
            if (entrada == Entrada::Barras && t.size() == 13 && edicoesDoProduto(t)) {
                mensagem = t + QStringLiteral(" Edição F7");
            }
            if (aviso) {
                aviso(mensagem);
            }
            return;
        }
        const RecordSet &e = *achado;
        if (r.fieldByName("QUANTIDADE").asInteger() <= 0) {
            r.fieldByName("QUANTIDADE").setValue(1);
        }
        const std::pair<const char *, const char *> copiar[] = {{"CODIGO_BARRAS", "CODIGO_BARRAS"},
                                                                {"EDICAO_ID", "ID"},
                                                                {"EDICAO_CODIGO", "CODIGO"},
                                                                {"PRODUTO_NOME", "NOME"},
                                                                {"TITULO_CAPA", "TITULO_CAPA"},
                                                                {"EDICAO_CAPA", "EDICAO_CAPA"},
                                                                {"CAPA", "CAPA"},
                                                                {"MINIMO", "MINIMO"},
                                                                {"ESTOQUE", "ESTOQUE"}};
        // Every column from the edition found, the one typed into too: the
        // line shows (and the receipts print) the edition's own names, not
        // the few letters typed to find it.
        for (const auto &[destino, origem] : copiar) {
            r.fieldByName(destino).setValue(e.fieldByName(origem).value());
        }
        r.fieldByName("PRECO").setValue(QVariant::fromValue(e.fieldByName("PRECO").asCurrency()));
    };
    const std::pair<const char *, Entrada> entradas[] = {{"CODIGO_BARRAS", Entrada::Barras},
                                                         {"EDICAO_CODIGO", Entrada::Codigo},
                                                         {"PRODUTO_NOME", Entrada::Nome},
                                                         {"TITULO_CAPA", Entrada::Titulo}};
    for (const auto &[nome, entrada] : entradas) {
        rs.fieldByName(nome).onSetText = [buscar, entrada = entrada](Field &f, const QString &t) { buscar(entrada, f, t); };
    }
    // A line without an edition is never kept.
    rs.beforePost = [](RecordSet &r) {
        if (r.fieldByName("EDICAO_CODIGO").asInteger() <= 0) {
            throw ErroSilencioso();
        }
    };
}

Venda::~Venda() = default;

RecordSet &Venda::linhas() const
{
    return *d->linhas;
}

namespace {

const QString CondicaoEdicoesDoProduto = QStringLiteral(
    "WHERE P.CODIGO_BARRAS = :CODIGO_BARRAS AND E.REMESSA - E.ENCALHE - E.VENDA > 0 ");

} // namespace

bool Venda::edicoesDoProduto(const QString &barras)
{
    const auto r = m_dm.Pesquisar(QStringLiteral("SELECT FIRST 1 E.ID FROM EDICAO E "
                                                 "JOIN PRODUTO P ON P.ID = E.PRODUTO_ID ")
                                      + CondicaoEdicoesDoProduto,
                                  {barras});
    if (r->isEmpty()) {
        return false;
    }
    d->produtoBarras = barras;
    return true;
}

std::optional<Venda::ListaEdicoes> Venda::edicoesParaEscolher() const
{
    const Consulta *c = consulta(QStringLiteral("cdsEdicao"));
    if (d->produtoBarras.isEmpty() || !c) {
        return std::nullopt;
    }
    return ListaEdicoes{c->base + CondicaoEdicoesDoProduto + QStringLiteral("ORDER BY E.ID DESC"),
                        {{QStringLiteral("CODIGO_BARRAS"), d->produtoBarras}}};
}

bool Venda::edicaoDoCodigo(int codigo)
{
    RecordSet &rs = linhas();
    if (rs.state() != DataState::Insert || codigo <= 0) {
        return false;
    }
    rs.fieldByName("EDICAO_CODIGO").setText(QString::number(codigo));
    return rs.fieldByName("EDICAO_CODIGO").asInteger() == codigo;
}

int Venda::edicaoSemEstoque() const
{
    return d->semEstoque;
}

const Venda *Venda::ultima() const
{
    return d->ultima.get();
}

std::unique_ptr<Venda> Venda::copia() const
{
    auto c = std::make_unique<Venda>(m_dm);
    const RecordSet &de = linhas();
    RecordSet &para = c->linhas();
    for (int i = 0; i < de.recordCount(); ++i) {
        para.append();
        for (int f = 0; f < de.fieldCount(); ++f) {
            para.field(f).setValue(de.valueAt(i, f));
        }
        para.post();
    }
    para.mergeChangeLog();
    c->cliente = cliente;
    c->historico = historico;
    c->total = total;
    return c;
}

int Venda::alemDoEstoque() const
{
    const RecordSet &rs = linhas();
    if (!rs.active() || rs.isEmpty()) {
        return 0;
    }
    const int edicao = rs.fieldByName("EDICAO_ID").asInteger();
    const int id = rs.fieldByName("EDICAO_ID").index();
    const int q = rs.fieldByName("QUANTIDADE").index();
    int vendidas = 0;
    for (int i = 0; i < rs.recordCount(); ++i) {
        if (rs.valueAt(i, id).toInt() == edicao) {
            vendidas += rs.valueAt(i, q).toInt();
        }
    }
    return std::max(0, vendidas - std::max(0, rs.fieldByName("ESTOQUE").asInteger()));
}

int Venda::quantidade() const
{
    const RecordSet &rs = linhas();
    const int q = rs.fieldByName("QUANTIDADE").index();
    int total = 0;
    for (int i = 0; i < rs.recordCount(); ++i) {
        total += rs.valueAt(i, q).toInt();
    }
    return total;
}

Currency Venda::conta() const
{
    const RecordSet &rs = linhas();
    const int q = rs.fieldByName("QUANTIDADE").index();
    const int p = rs.fieldByName("PRECO").index();
    Currency total;
    for (int i = 0; i < rs.recordCount(); ++i) {
        total += rs.valueAt(i, p).value<Currency>() * rs.valueAt(i, q).toInt();
    }
    return total;
}

void Venda::consumidor()
{
    cliente = Cliente();
}

namespace {

void lerCliente(Venda::Cliente &c, const RecordSet &r)
{
    c.id = r.fieldByName("ID").asInteger();
    c.codigo = r.fieldByName("CODIGO").asInteger();
    c.nome = r.fieldByName("NOME").asString();
    c.pagamento = r.fieldByName("PAGAMENTO").asDate();
    c.limite = r.fieldByName("LIMITE").asCurrency();
    c.saldo = r.fieldByName("SALDO").asCurrency();
    c.cnpj = r.fieldByName("CNPJ").asString();
}

const QString SelectCliente = QStringLiteral("SELECT FIRST 1 ID, CODIGO, NOME, PAGAMENTO, LIMITE, SALDO, CNPJ FROM CLIENTE ");

} // namespace

void Venda::clientePorCodigo(const QString &codigo)
{
    const QString t = codigo.trimmed();
    if (t.isEmpty()) {
        consumidor();
        return;
    }
    bool ok = false;
    const int n = t.toInt(&ok);
    const auto r = ok ? m_dm.Pesquisar(SelectCliente + QStringLiteral("WHERE CODIGO = :CODIGO"), {n}) : nullptr;
    if (!r || r->isEmpty()) {
        throw Erro(QStringLiteral("Não encontrou"));
    }
    lerCliente(cliente, *r);
}

void Venda::clientePorNome(const QString &nome)
{
    const QString t = nome.trimmed();
    if (t.isEmpty()) {
        consumidor();
        return;
    }
    const auto r = m_dm.Pesquisar(SelectCliente + QStringLiteral("WHERE NOME LIKE :NOME"), {PadraoNome(t)});
    if (r->isEmpty()) {
        throw Erro(QStringLiteral("Não encontrou"));
    }
    lerCliente(cliente, *r);
}

bool Venda::clienteDe(const RecordSet &clientes)
{
    if (!clientes.active() || clientes.isEmpty() || clientes.fieldByName("CODIGO").asInteger() <= 0) {
        return false;
    }
    lerCliente(cliente, clientes);
    return true;
}

bool Venda::podeAplicar() const
{
    if (!linhas().isEmpty()) {
        return true;
    }
    return cliente.id > 1 && total > Currency() && historico != Fiado;
}

Venda::Resultado Venda::aplicar(Prompt *prompt)
{
    RecordSet &rs = linhas();
    // A line still open: with an edition it is part of the sale — posted,
    // and the seller sees the new total before applying; an empty one (the
    // line kept ready for the next scan) is dropped.
    if (rs.state() == DataState::Insert || rs.state() == DataState::Edit) {
        if (rs.fieldByName("EDICAO_CODIGO").asInteger() > 0) {
            rs.post();
            return Resultado::Conferir;
        }
        rs.cancel();
    }
    if (rs.isEmpty() && !podeAplicar()) {
        return Resultado::Desistiu;
    }
    const bool fiado = historico == Fiado;
    if (fiado && cliente.id == 1) {
        throw Erro(QStringLiteral("Venda fiado para consumidor"));
    }
    const Currency valor = conta();
    // The customer's limit and balance as the database has them now: another
    // counter may have sold to the same customer since the customer was chosen.
    const QString sqlCredito = QStringLiteral("SELECT LIMITE, SALDO, PAGAMENTO, ATIVO FROM CLIENTE WHERE ID = :ID");
    const auto verificarLimite = [&](const Currency &limite, const Currency &saldo, const QString &ativo) {
        if (fiado) {
            ConferirCredito(ativo, limite, saldo, valor);
        }
    };
    if (fiado) {
        const auto r = m_dm.Pesquisar(sqlCredito, {cliente.id});
        if (!r->isEmpty()) {
            cliente.limite = r->field(0).asCurrency();
            cliente.saldo = r->field(1).asCurrency();
            cliente.pagamento = r->field(2).asDate();
        }
        verificarLimite(cliente.limite, cliente.saldo, r->isEmpty() ? QString() : r->field(3).asString());
        if (cliente.saldo < Currency() && cliente.pagamento.isValid() && m_dm.sessao.Data > cliente.pagamento.addDays(30)) {
            if (!prompt
                || prompt->mensagem(QStringLiteral("Atraso"), QStringLiteral("Atraso mais de 30 dias.\n\nContinuar?"),
                                    Prompt::Icone::Pergunta, Prompt::Ok | Prompt::Cancelar)
                       != Prompt::Ok) {
                return Resultado::Desistiu;
            }
        }
    }

    db::Connection &c = m_dm.Conexao();
    const int qtd = rs.fieldByName("QUANTIDADE").index();
    const int edicao = rs.fieldByName("EDICAO_ID").index();
    const int codigo = rs.fieldByName("EDICAO_CODIGO").index();
    const int nome = rs.fieldByName("PRODUTO_NOME").index();
    const int preco = rs.fieldByName("PRECO").index();
    // Each line's movement moves its edition's stock (TR_MOVIMENTO_ESTOQUE),
    // which holds the edition's row until the sale commits. Written in scan
    // order, two counters selling the same editions scanned in other orders
    // could each hold one the other then waits for, until both waits time
    // out and both sales fail. Written by edition key, the counter that
    // takes the first shared edition takes the rest after it, and the other
    // waits only until that sale commits.
    std::vector<int> ordem(static_cast<std::size_t>(rs.recordCount()));
    std::iota(ordem.begin(), ordem.end(), 0);
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](int a, int b) { return rs.valueAt(a, edicao).toInt() < rs.valueAt(b, edicao).toInt(); });
    const auto escrever = [&] {
        if (fiado) {
            // Checked again inside the sale's own transaction, on the
            // customer's row locked first, before any edition: another
            // counter's sale on the same account waits for this one (or
            // this one for it, and then sees its balance), so the check
            // and the movements written see the same balance. (From
            // structure version 5 on through CREDITO_CLIENTE, which holds
            // the right to lock the row that a seller does not.)
            db::Statement credito(c, m_dm.DireitosNoBanco()
                                         ? QStringLiteral("SELECT LIMITE, SALDO, PAGAMENTO, ATIVO FROM CREDITO_CLIENTE(:ID)")
                                         : sqlCredito + QStringLiteral(" WITH LOCK"));
            credito.setParam(QStringLiteral("ID"), cliente.id);
            credito.execute();
            if (credito.next()) {
                verificarLimite(credito.value(0).value<Currency>(), credito.value(1).value<Currency>(),
                                credito.value(3).toString());
            }
            credito.close();
        }
        if (rs.isEmpty()) {
            // A payment into the customer's account.
            db::Statement pagamento(
                c, QStringLiteral("INSERT INTO MOVIMENTO (VENDEDOR_ID, CLIENTE_ID, HISTORICO_ID, QUANTIDADE, VALOR) "
                                  "VALUES (:VENDEDOR_ID, :CLIENTE_ID, :HISTORICO_ID, :QUANTIDADE, :VALOR)"));
            pagamento.setParam(QStringLiteral("VENDEDOR_ID"), m_dm.sessao.VendedorID);
            pagamento.setParam(QStringLiteral("CLIENTE_ID"), cliente.id);
            pagamento.setParam(QStringLiteral("HISTORICO_ID"), historico);
            pagamento.setParam(QStringLiteral("QUANTIDADE"), 1);
            pagamento.setParam(QStringLiteral("VALOR"), QVariant::fromValue(total));
            pagamento.execute();
            return;
        }
        // The customer's and the edition's statements list movements by
        // date, time and key: the sale's keys are drawn as one block, in
        // scan order, and its lines share one date and time, so they list
        // as scanned whatever order they are written in.
        db::Statement chaves(c, QStringLiteral("SELECT %1, CURRENT_DATE, CURRENT_TIME FROM RDB$DATABASE")
                                    .arg(m_dm.ProximoId(QStringLiteral("SEQ_MOVIMENTO"),
                                                        QStringLiteral("CAST(:N AS INTEGER)"))));
        chaves.setParam(QStringLiteral("N"), rs.recordCount());
        chaves.execute();
        chaves.next();
        const qint64 primeira = chaves.value(0).toLongLong() - rs.recordCount() + 1;
        const QVariant data = chaves.value(1);
        const QVariant hora = chaves.value(2);
        chaves.close();
        db::Statement linha(
            c, QStringLiteral("INSERT INTO MOVIMENTO (ID, VENDEDOR_ID, CLIENTE_ID, EDICAO_ID, HISTORICO_ID, QUANTIDADE, "
                              "VALOR, DATA, HORA) VALUES (:ID, :VENDEDOR_ID, :CLIENTE_ID, :EDICAO_ID, :HISTORICO_ID, "
                              ":QUANTIDADE, :VALOR, :DATA, :HORA)"));
        for (int i : ordem) {
            if (gravando) {
                gravando(i, rs.valueAt(i, codigo).toString() + u' ' + rs.valueAt(i, nome).toString());
            }
            linha.setParam(QStringLiteral("ID"), primeira + i);
            linha.setParam(QStringLiteral("VENDEDOR_ID"), m_dm.sessao.VendedorID);
            linha.setParam(QStringLiteral("CLIENTE_ID"), cliente.id);
            linha.setParam(QStringLiteral("EDICAO_ID"), rs.valueAt(i, edicao));
            linha.setParam(QStringLiteral("HISTORICO_ID"), historico);
            linha.setParam(QStringLiteral("QUANTIDADE"), rs.valueAt(i, qtd));
            linha.setParam(QStringLiteral("VALOR"), rs.valueAt(i, preco));
            linha.setParam(QStringLiteral("DATA"), data);
            linha.setParam(QStringLiteral("HORA"), hora);
            linha.execute();
        }
    };
    EmUmaTransacao(c, escrever, insistencia);
    // Kept for "Reimprimir último recibo" until the next sale is written.
    auto escrita = copia();
    d->ultima.reset();
    d->ultima = std::move(escrita);
    limpar();
    return Resultado::Aplicada;
}

void Venda::limpar()
{
    RecordSet &rs = linhas();
    if (rs.state() != DataState::Browse) {
        rs.cancel();
    }
    rs.disableControls();
    while (!rs.isEmpty()) {
        rs.first();
        rs.remove();
    }
    rs.mergeChangeLog();
    rs.enableControls();
    consumidor();
    historico = 1;
    total = Currency();
}
