/*
 * A ui::Progresso shown as an application-modal QProgressDialog whose Cancelar button sets the
 * cancel flag. passo moves the bar, sets the label and pumps events; aguardar runs work on a
 * separate thread while a local event loop keeps windows responsive. instalar makes it the
 * program's progress factory.
 */
#include "widgets/JanelaProgresso.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>

#include <exception>
#include <thread>

JanelaProgresso::JanelaProgresso(const QString &titulo, int total, QWidget *pai)
    : m_dialogo(std::make_unique<QProgressDialog>(pai))
{
    QProgressDialog &d = *m_dialogo;
    d.setObjectName(QStringLiteral("fProgresso"));
    d.setWindowTitle(titulo);
    d.setWindowModality(Qt::ApplicationModal);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), &d);
    cancelar->setObjectName(QStringLiteral("bCancelar"));
    d.setCancelButton(cancelar);
    d.setAutoClose(false);
    d.setAutoReset(false);
    // A total of zero or less gives range 0..0, shown as a busy bar; passo then only changes the
    // label.
    d.setRange(0, std::max(total, 0));
    d.setValue(0);
    d.setMinimumWidth(420);
    d.setMinimumDuration(0);
    // The flag is set at the click, so that work running on another thread
    // sees it at once.
    QObject::connect(&d, &QProgressDialog::canceled, &d, [this] { this->cancelar(); });
    d.show();
    // Lets the window paint before the caller starts blocking work.
    QApplication::processEvents();
}

JanelaProgresso::~JanelaProgresso() = default;

bool JanelaProgresso::passo(int feito, const QString &texto)
{
    if (m_dialogo->maximum() > 0) {
        m_dialogo->setValue(std::min(feito, m_dialogo->maximum()));
    }
    m_dialogo->setLabelText(texto);
    QApplication::processEvents();
    return !cancelado();
}

void JanelaProgresso::aguardar(const std::function<void()> &trabalho)
{
    // The work runs on a thread of its own while this one keeps the windows
    // painted and the "Cancelar" button answering.
    QEventLoop espera;
    std::exception_ptr falha;
    std::thread executor([&] {
        const ui::ExecutandoPara marca(this);
        try {
            trabalho();
        } catch (...) {
            falha = std::current_exception();
        }
        // Queued, so the quit runs in the waiting thread's loop; exec returns only after the work
        // ended, so join does not wait long.
        QMetaObject::invokeMethod(&espera, &QEventLoop::quit, Qt::QueuedConnection);
    });
    espera.exec();
    executor.join();
    if (falha) {
        // An exception from the work is raised again on the calling thread.
        std::rethrow_exception(falha);
    }
}

void JanelaProgresso::instalar()
{
    ui::setFabricaProgresso([](const QString &titulo, int total) -> std::unique_ptr<ui::Progresso> {
        return std::make_unique<JanelaProgresso>(titulo, total, QApplication::activeWindow());
    });
}
