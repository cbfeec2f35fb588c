#include "data/Ini.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>

// Program entry. Reads the connection defaults from Velto.ini beside the
// program, connects, and shows the main window with the newsstand's figures.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velto"));
    QApplication::setOrganizationName(QStringLiteral("Velto"));

    const QString ini = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("Velto.ini"));
    db::ConnectionParams params;
    params.server = LerIni(ini, QStringLiteral("FB"), QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
    params.database = LerIni(ini, QStringLiteral("FB"), QStringLiteral("Database"), QStringLiteral("VELTO"));
    params.user = LerIni(ini, QStringLiteral("FB"), QStringLiteral("User"), QStringLiteral("SYSDBA"));
    params.password = LerIni(ini, QStringLiteral("FB"), QStringLiteral("Password"),
                             qEnvironmentVariable("VELTO_DEFAULT_PASSWORD", QStringLiteral("plumbtree")));

    db::Connection connection;
    QString shop;
    QString figures;
    try {
        connection.open(params);
        shop = connection.scalar(QStringLiteral("SELECT NOME_BANCA FROM CONFIGURAR WHERE ID = 1")).toString();
        const auto r = connection.query(QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM PRODUTO), (SELECT COUNT(*) FROM EDICAO), "
            "(SELECT COUNT(*) FROM CLIENTE), (SELECT COUNT(*) FROM MOVIMENTO) FROM RDB$DATABASE"));
        figures = QStringLiteral("Produtos: %1\nEdições: %2\nClientes: %3\nMovimentos: %4")
                      .arg(r.rows[0][0].toLongLong()).arg(r.rows[0][1].toLongLong())
                      .arg(r.rows[0][2].toLongLong()).arg(r.rows[0][3].toLongLong());
    } catch (const db::DbError &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Erro"), e.message());
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velto - %1").arg(shop));
    auto *label = new QLabel(figures, &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(800, 600);
    window.show();
    return app.exec();
}
