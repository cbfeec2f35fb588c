#pragma once

#include <QString>

class RecordSet;
class TdmA;

// The field rules of the customer orders (cdsEncomenda), so that they hold
// whichever window edits the orders:
//
// - the customer, the product and the seller are found by the code typed
//   into <X>_CODIGO or by a part of the name typed into <X>_NOME, which fill
//   <X>_ID, <X>_CODIGO and <X>_NOME; a code or name that finds nothing
//   clears the three, silently (the required <X>_ID then stops the post);
// - a new order is dated today (the computer's date), with PEDIDO, ESTOQUE
//   and ENTREGA "N" and EMAIL "S";
// - CADASTRO is typed through the date mask; the keys are not shown.
//
// Attach once the fields are defined (the first open of the set).
void RegrasEncomenda(TdmA &dm, RecordSet &rs);

// The text of the e-mail about one order: the order, its customer and its
// product, an empty line, the message, an empty line, "------------" and
// the shop's name (LF after every line).
QString CorpoEmailEncomenda(const QString &codigo, const QString &clienteCodigo, const QString &clienteNome,
                            const QString &produtoCodigo, const QString &produtoNome, const QString &mensagem,
                            const QString &loja);

struct EnvioEncomendas {
    int enviados = 0; // messages the server accepted
    QString erros;    // one line per order not sent
    bool cancelado = false;
};

// Tells the customer of every order of `encomendas` (in the order the list
// shows them, from the first) about that order by e-mail, through the SMTP
// settings of the data module. The customer's address is read from CLIENTE
// at the time of sending; a customer without one gets the line
// "Erro: Email não cadastrado: " + code + " " + name in `erros`, a failed
// send the sender's error text. Neither stops the others. The order's own
// EMAIL mark is not consulted (the list is chosen by the search) and nothing
// of the orders changes.
//
// Progress goes through ui::progresso ("Email"); when the user cancels, no
// further message is sent, `cancelado` is set and `erros` ends with
// "Envio cancelado.".
EnvioEncomendas EnviarEmailEncomendas(TdmA &dm, const RecordSet &encomendas, const QString &assunto, const QString &mensagem);
