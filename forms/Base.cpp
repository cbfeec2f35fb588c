#include "forms/Base.h"

#include "data/Funcoes.h"

#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "base/Prompt.h"
#include "widgets/Controles.h"
#include "widgets/DBControls.h"
#include "widgets/Teclado.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSettings>
#include <QShortcut>

namespace {

template <typename T>
bool exatamente(const QObject *o)
{
    return o->metaObject() == &T::staticMetaObject;
}

} // namespace

TfBase::TfBase(TdmA &dm, const QString &nome, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(nome);
    m_helpContext = funcoes::ajuda(nome);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    aColar = novaAcao("aColar", QStringLiteral("Colar"));
    aColar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2));
    aCEP = novaAcao("aCEP", QStringLiteral("..."));
    aRota = novaAcao("aRota", QStringLiteral("Rota"));
    aInsert = novaAcao("aInsert", QString());
    aUpdate = novaAcao("aUpdate", QString());
    aDelete = novaAcao("aDelete", QString());
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        if (abrirAjuda()) {
            abrirAjuda()(m_helpContext);
        }
    });
    // Keys go to the focused control; the window looks at them first.
    qApp->installEventFilter(this);
}

QAction *TfBase::novaAcao(const char *nome, const QString &texto)
{
    auto *a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nome));
    addAction(a);
    return a;
}

bool TfBase::executar(const std::function<void()> &trabalho)
{
    try {
        trabalho();
    } catch (const ErroSilencioso &) {
        return false;
    } catch (const Erro &e) {
        if (m_dm.prompt()) {
            m_dm.prompt()->erro(e.message());
        }
        return false;
    }
    return true;
}

bool TfBase::confirmarConsulta(const QString &area, const QString &pergunta)
{
    if (QClipboard *c = QGuiApplication::clipboard()) {
        c->setText(area);
    }
    return m_dm.prompt()->mensagem(QStringLiteral("Alterar"), pergunta, Prompt::Icone::Pergunta,
                                   Prompt::Ok | Prompt::Cancelar)
           == Prompt::Ok;
}

std::function<void(TfBase &)> &TfBase::configurarPermissao()
{
    static std::function<void(TfBase &)> f;
    return f;
}

std::function<void(int)> &TfBase::abrirAjuda()
{
    static std::function<void(int)> f;
    return f;
}

std::function<QList<QAction *>()> &TfBase::acoesDoPrograma()
{
    static std::function<QList<QAction *>()> f;
    return f;
}

bool TfBase::temAtalho(const QKeySequence &tecla, bool habilitados) const
{
    const auto atende = [&](const QAction *a) { return (a->isEnabled() || !habilitados) && a->shortcuts().contains(tecla); };
    for (const QAction *a : actions()) {
        if (atende(a)) {
            return true;
        }
    }
    for (const QWidget *w : findChildren<QWidget *>()) {
        if (w->window() != this) {
            continue; // a window of its own (a picker) has its own keys
        }
        for (const QAction *a : w->actions()) {
            if (atende(a)) {
                return true;
            }
        }
    }
    for (const QShortcut *s : findChildren<QShortcut *>()) {
        if ((s->isEnabled() || !habilitados) && s->key() == tecla && s->parentWidget()
            && s->parentWidget()->window() == this) {
            return true;
        }
    }
    return false;
}

void TfBase::somenteDigitos(QLineEdit *edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

QString TfBase::marcas() const
{
    QString valor;
    // Exactly these kinds of control count; an unnamed one cannot be found again.
    for (QObject *o : findChildren<QObject *>()) {
        const QString nome = o->objectName();
        if (nome.isEmpty()) {
            continue;
        }
        if (exatamente<QRadioButton>(o) && !o->property("itemDoGrupo").toBool()) {
            if (static_cast<QRadioButton *>(o)->isChecked()) {
                valor += nome + u';';
            }
        } else if (exatamente<QCheckBox>(o)) {
            if (static_cast<QCheckBox *>(o)->isChecked()) {
                valor += nome + u';';
            }
        } else if (exatamente<TDatePicker>(o)) {
            if (static_cast<TDatePicker *>(o)->isChecked()) {
                valor += nome + u';';
            }
        } else if (exatamente<QAction>(o)) {
            const auto *a = static_cast<QAction *>(o);
            if (a->isCheckable() && a->isChecked()) {
                valor += nome + u';';
            }
        } else if (exatamente<TRadioGroup>(o)) {
            const int index = static_cast<TRadioGroup *>(o)->itemIndex();
            if (index >= 0) {
                valor += nome + u';' + QStringLiteral("%1").arg(index, 3, 10, QLatin1Char('0')) + u';';
            }
        }
    }
    return valor;
}

void TfBase::aplicarMarcas(const QString &valor)
{
    for (QObject *o : findChildren<QObject *>()) {
        const QString nome = o->objectName();
        if (nome.isEmpty()) {
            continue;
        }
        const bool marcado = valor.contains(nome + u';');
        if (exatamente<QRadioButton>(o) && !o->property("itemDoGrupo").toBool()) {
            static_cast<QRadioButton *>(o)->setChecked(marcado);
        } else if (exatamente<QCheckBox>(o)) {
            static_cast<QCheckBox *>(o)->setChecked(marcado);
        } else if (exatamente<TDatePicker>(o)) {
            static_cast<TDatePicker *>(o)->setChecked(marcado);
        } else if (exatamente<QAction>(o)) {
            auto *a = static_cast<QAction *>(o);
            if (a->isCheckable()) {
                a->setChecked(marcado);
            }
        } else if (exatamente<TRadioGroup>(o)) {
            auto *g = static_cast<TRadioGroup *>(o);
            g->setItemIndex(-1);
            const qsizetype at = valor.indexOf(nome + u';');
            if (at >= 0) {
                bool ok = false;
                const int index = valor.mid(at + nome.size() + 1, 3).toInt(&ok);
                if (ok) {
                    g->setItemIndex(index);
                }
            }
        }
    }
}

void TfBase::marcarChaves()
{
    const auto dono = [](const QObject *o) -> const TfBase * {
        for (o = o->parent(); o; o = o->parent()) {
            if (const auto *janela = qobject_cast<const TfBase *>(o)) {
                return janela;
            }
        }
        return nullptr;
    };
    for (QAction *a : findChildren<QAction *>()) {
        // Actions of the windows this one holds are theirs to mark.
        if (a->objectName().startsWith(u'a') && dono(a) == this) {
            a->setProperty("tag", funcoes::chave(objectName(), a->objectName()));
        }
    }
}

void TfBase::FormShow()
{
    marcarChaves();
    QSettings s(QStringLiteral("Velto"), QStringLiteral("Velto"));
    const QString chave = QStringLiteral("Marcado/") + objectName();
    if (s.contains(chave)) {
        aplicarMarcas(s.value(chave).toString());
    }
    if (configurarPermissao()) {
        configurarPermissao()(*this);
    }
    // The program's keys work here too, unless this window gives the key a
    // meaning of its own (enabled now or later: F2 applies the sale in the
    // counter once it has a line). A modal dialog takes none: the windows
    // they open could not be used until it closes.
    if (!isModal() && acoesDoPrograma()) {
        for (QAction *a : acoesDoPrograma()()) {
            if (!a->shortcut().isEmpty() && !actions().contains(a) && !temAtalho(a->shortcut(), false)) {
                addAction(a);
            }
        }
    }
}

void TfBase::FormClose()
{
    QSettings s(QStringLiteral("Velto"), QStringLiteral("Velto"));
    const QString chave = QStringLiteral("Marcado/") + objectName();
    if (teclado::modificadores() & Qt::ControlModifier) {
        s.remove(chave); // Ctrl while closing forgets the marks
    } else {
        s.setValue(chave, marcas());
    }
}

void TfBase::showEvent(QShowEvent *event)
{
    if (!m_shown) {
        m_shown = true;
        if (const QScreen *screen = QApplication::primaryScreen()) {
            // Never larger than the screen (a small shop screen is 1280x800):
            // the pages scroll instead, and the buttons stay in reach. Room
            // is left for the title bar and the frame.
            const QRect area = screen->availableGeometry();
            const QSize maximo(area.width() - 16, area.height() - 48);
            if (width() > maximo.width() || height() > maximo.height()) {
                resize(std::min(width(), maximo.width()), std::min(height(), maximo.height()));
            }
            if (m_centralizar) {
                move(area.center() - rect().center());
            }
        }
        FormShow();
    }
    QDialog::showEvent(event);
}

void TfBase::done(int result)
{
    // QDialog routes the close event (title bar, Alt+F4, close()) and Esc
    // through reject() to here, as it does OK and Cancelar.
    if (isVisible() && !podeFechar()) {
        return;
    }
    if (isVisible()) {
        FormClose();
    }
    m_shown = false;
    QDialog::done(result);
}

bool TfBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // An edit claims some keys for itself (Ctrl+E, Ctrl+A... under X11):
        // the keys this window gives to its actions win over the edit's own
        // bindings. Left unaccepted, the key goes to the shortcut.
        auto *focus = QApplication::focusWidget();
        if (focus && watched == focus && focus->window() == this) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QKeySequence tecla(key->keyCombination());
            if (!tecla.isEmpty() && temAtalho(tecla)) {
                return true;
            }
        }
    }
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        // Keys reach the window before its controls: only plain and
        // data-aware edits move on with Enter and Down, back with Up.
        auto *focus = QApplication::focusWidget();
        const bool edit = focus && watched == focus && isAncestorOf(focus)
                          && (exatamente<QLineEdit>(focus) || exatamente<TDBEdit>(focus));
        const auto *key = static_cast<QKeyEvent *>(event);
        if (edit && event->type() == QEvent::KeyPress && (key->modifiers() & ~Qt::KeypadModifier) == 0) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Down:
                if (auto *dbEdit = qobject_cast<TDBEdit *>(focus); dbEdit && !dbEdit->commit()) {
                    return true; // the text was refused: stay
                }
                focusNextChild();
                return true;
            case Qt::Key_Up:
                focusPreviousChild();
                return true;
            default:
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
