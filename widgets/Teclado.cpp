/*
 * Reports which keys are held, either through replacement readers set by substituir and
 * substituirTeclas or, by default, from Qt's modifier query and a key set kept by an
 * application-wide event filter. Each replacement lives in a function-local static std::function,
 * and an empty one falls back to the default reading. Until acompanhar installs the filter,
 * pressionada answers false unless a replacement is set.
 */
#include "widgets/Teclado.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>

namespace {

std::function<Qt::KeyboardModifiers()> &leituraModificadores()
{
    static std::function<Qt::KeyboardModifiers()> f;
    return f;
}

std::function<bool(int)> &leituraTeclas()
{
    static std::function<bool(int)> f;
    return f;
}

// Keeps the set of keys held, from the events of the whole application.
// A shortcut consumes the key press, but the shortcut-override event that
// precedes it still passes here.
class Acompanhante : public QObject
{
public:
    using QObject::QObject;
    QSet<int> presas;

protected:
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::KeyRelease: {
            const auto *k = static_cast<QKeyEvent *>(e);
            if (!k->isAutoRepeat() && k->key() != 0 && k->key() != Qt::Key_unknown) {
                // The keypad flag is kept in the stored value: keypad 3 is stored as Qt::Key_3 |
                // Qt::KeypadModifier, apart from the top-row 3.
                const int tecla = k->key() | int(k->modifiers() & Qt::KeypadModifier);
                if (e->type() == QEvent::KeyRelease) {
                    presas.remove(tecla);
                    // All three forms are removed so that a key whose keypad flag differs between
                    // press and release does not stay held.
                    presas.remove(k->key()); // released with another modifier state
                    presas.remove(k->key() | Qt::KeypadModifier);
                } else {
                    presas.insert(tecla);
                }
            }
            break;
        }
        case QEvent::ApplicationDeactivate:
            // Keys released in another program never reach us.
            presas.clear();
            break;
        default:
            break;
        }
        // The base filter returns false, so key events still reach their targets.
        return QObject::eventFilter(obj, e);
    }
};

QPointer<Acompanhante> &acompanhante()
{
    static QPointer<Acompanhante> a;
    return a;
}

} // namespace

namespace teclado {

Qt::KeyboardModifiers modificadores()
{
    if (leituraModificadores()) {
        return leituraModificadores()();
    }
    return QGuiApplication::queryKeyboardModifiers();
}

void substituir(std::function<Qt::KeyboardModifiers()> leitura)
{
    leituraModificadores() = std::move(leitura);
}

bool pressionada(int tecla)
{
    if (leituraTeclas()) {
        return leituraTeclas()(tecla);
    }
    const Acompanhante *a = acompanhante();
    // The QPointer is null before acompanhar and after the follower is deleted, so the answer is
    // then false.
    return a && a->presas.contains(tecla);
}

void substituirTeclas(std::function<bool(int)> leitura)
{
    leituraTeclas() = std::move(leitura);
}

void acompanhar()
{
    QCoreApplication *app = QCoreApplication::instance();
    // A second call returns early, keeping one filter per application. With no application object,
    // nothing is followed.
    if (!app || acompanhante()) {
        return;
    }
    // The follower is parented to the application, so it is deleted with it, and the QPointer then
    // reads null.
    auto *a = new Acompanhante(app);
    app->installEventFilter(a);
    acompanhante() = a;
}

} // namespace teclado
