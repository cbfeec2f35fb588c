/*
 * Rules for the customer-order record set and the e-mail about orders. RegrasEncomenda attaches
 * the catalogue look-ups, defaults, hidden keys and the new-order date. EnviarEmailEncomendas
 * walks the listed orders and reads each customer's address from CLIENTE. It then builds the text
 * with CorpoEmailEncomenda and sends it, reporting through a progress window that can cancel.
 */
#include "data/RegrasEncomenda.h"

#include "data/ModuloDados.h"
#include "data/Email.h"
#include "base/Progresso.h"
#include "data/Referencias.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

#include <QDate>

void RegrasEncomenda(TdmA &dm, RecordSet &rs)
{
    // The customer, product and seller look-ups come from RegraCatalogo, with one call per table.
    for (const char *tabela : {"CLIENTE", "PRODUTO", "VENDEDOR"}) {
        RegraCatalogo(dm, rs, QString::fromLatin1(tabela));
    }
    for (const char *marca : {"PEDIDO", "ESTOQUE", "ENTREGA"}) {
        rs.fieldByName(marca).defaultValue = QStringLiteral("N");
    }
    rs.fieldByName("EMAIL").defaultValue = QStringLiteral("S");
    rs.fieldByName("CADASTRO").editMask = QStringLiteral("99/99/9999;1; ");
    for (const char *chave : {"ID", "PRODUTO_ID", "CLIENTE_ID", "VENDEDOR_ID"}) {
        rs.fieldByName(chave).visible = false;
    }
    // The date the order was taken: this computer's, not the server's.
    rs.onNewRecord = [](RecordSet &r) { r.fieldByName(QStringLiteral("CADASTRO")).setValue(QDate::currentDate()); };
}

QString CorpoEmailEncomenda(const QString &codigo, const QString &clienteCodigo, const QString &clienteNome,
                            const QString &produtoCodigo, const QString &produtoNome, const QString &mensagem,
                            const QString &loja)
{
    return QStringLiteral("Encomenda: ") + codigo + u'\n' + QStringLiteral("Cliente: ") + clienteCodigo + u' ' + clienteNome
           + u'\n' + QStringLiteral("Produto: ") + produtoCodigo + u' ' + produtoNome + QStringLiteral("\n\n") + mensagem
           + QStringLiteral("\n\n------------\n") + loja + u'\n';
}

EnvioEncomendas EnviarEmailEncomendas(TdmA &dm, const RecordSet &encomendas, const QString &assunto, const QString &mensagem)
{
    EnvioEncomendas r;
    const RecordSet &rs = encomendas;
    // The column indexes are found once by name, so each row is then read by position with
    // valueAt.
    const auto coluna = [&rs](const char *nome) { return rs.fieldByName(QString::fromLatin1(nome)).index(); };
    const int codigo = coluna("CODIGO");
    const int clienteId = coluna("CLIENTE_ID");
    const int clienteCodigo = coluna("CLIENTE_CODIGO");
    const int clienteNome = coluna("CLIENTE_NOME");
    const int produtoCodigo = coluna("PRODUTO_CODIGO");
    const int produtoNome = coluna("PRODUTO_NOME");

    // An inactive set counts as no rows, so nothing is sent.
    const int total = rs.active() ? rs.recordCount() : 0;
    auto progresso = ui::progresso(QStringLiteral("Email"), total);
    // The rows are read where they stand: the list's cursor and the row the
    // user is on stay as they were.
    for (int i = 0; i < total; ++i) {
        const auto texto = [&rs, i](int c) { return rs.valueAt(i, c).toString(); };
        const QString cliente = texto(clienteCodigo) + u' ' + texto(clienteNome);
        // The address is queried for each order, so a customer whose address changed in CLIENTE
        // after the list was loaded is mailed at the new one; a blank address counts as none.
        const auto endereco = dm.Pesquisar(QStringLiteral("SELECT EMAIL FROM CLIENTE WHERE ID = :ID"),
                                           {rs.valueAt(i, clienteId)});
        const QString email = endereco->isEmpty() ? QString() : endereco->field(0).asString().trimmed();
        // A false from the progress step ends the loop before this order's message is sent; the
        // cancel is then read from progresso after the loop.
        if (!progresso->passo(i,
                              QStringLiteral("Enviando %1 de %2: %3")
                                  .arg(QString::number(i + 1), QString::number(total), email.isEmpty() ? cliente : email))) {
            break;
        }
        if (email.isEmpty()) {
            r.erros += QStringLiteral("Erro: Email não cadastrado: ") + cliente + u'\n';
            continue;
        }
        const QString corpo = CorpoEmailEncomenda(texto(codigo), texto(clienteCodigo), texto(clienteNome),
                                                  texto(produtoCodigo), texto(produtoNome), mensagem, dm.config.NomeBanca);
        QString resultado;
        // aguardar runs the send while the progress window waits; an empty resultado means the
        // server accepted the message.
        progresso->aguardar([&] { EnviarEmail(dm, email, assunto, corpo, QString(), resultado); });
        if (resultado.isEmpty()) {
            ++r.enviados; // accepted by the server, even when the user cancelled meanwhile
        } else if (!progresso->cancelado()) {
            r.erros += resultado + u'\n';
        }
        if (progresso->cancelado()) {
            break; // a send cut short by the cancel is no failure of that address
        }
    }
    // The cancel is read after the loop, so a cancel made during the last send is still reported
    // with the closing line.
    r.cancelado = progresso->cancelado();
    if (r.cancelado) {
        r.erros += QStringLiteral("Envio cancelado.\n");
    }
    return r;
}
