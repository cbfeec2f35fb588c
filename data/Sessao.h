#pragma once

#include <QDate>
#include <QString>

// Who works where: the values of the log-in, the seller the user is, the
// database's structure version and the working date (the server's date,
// read once with the configuration).
struct Sessao {
    QString Servidor;
    QString BancoDados;
    QString Usuario;
    QString Senha;
    int VendedorID = 0;
    int VersaoBancoDados = 0;
    QDate Data;
};
