#include "app/Principal.h"

#include "data/A.h"
#include "db/DbError.h"

#include <QLabel>

TfPrincipal::TfPrincipal(TdmA &dm, QWidget *parent)
    : QMainWindow(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("fPrincipal"));
    // "Velto" and, two blanks before each, the shop, server, database and user.
    setWindowTitle(QStringLiteral("Velto  %1  %2  %3  %4").arg(dm.NomeBanca, dm.Servidor, dm.BancoDados, dm.Usuario));

    m_resumo = new QLabel(this);
    m_resumo->setAlignment(Qt::AlignCenter);
    try {
        const auto r = dm.Conexao().query(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM PRODUTO), (SELECT COUNT(*) FROM EDICAO), "
            "(SELECT COUNT(*) FROM CLIENTE), (SELECT COUNT(*) FROM MOVIMENTO) FROM RDB$DATABASE"));
        m_resumo->setText(QStringLiteral("Produtos: %1\nEdições: %2\nClientes: %3\nMovimentos: %4")
                              .arg(r.rows[0][0].toLongLong()).arg(r.rows[0][1].toLongLong())
                              .arg(r.rows[0][2].toLongLong()).arg(r.rows[0][3].toLongLong()));
    } catch (const Erro &e) {
        m_resumo->setText(e.message());
    }
    setCentralWidget(m_resumo);
    resize(800, 600);
}
