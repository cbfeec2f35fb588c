#include "app/Aplicacao.h"

#include "base/Erro.h"
#include "base/Prompt.h"

#include <exception>

Aplicacao::Aplicacao(int &argc, char **argv) : QApplication(argc, argv)
{
}

bool Aplicacao::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const ErroSilencioso &) {
        // Already shown where it happened.
    } catch (const Erro &e) {
        mostrar(e.message());
    } catch (const std::bad_alloc &) {
        mostrar(QStringLiteral("Memória insuficiente."));
    } catch (const std::exception &e) {
        mostrar(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        mostrar(QStringLiteral("Erro inesperado."));
    }
    return false;
}

void Aplicacao::mostrar(const QString &texto)
{
    // A wait cursor left behind by the failed handler would make the program
    // look busy for good.
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
    }
    if (m_prompt) {
        m_prompt->erro(texto);
    }
}
