/*
 * Runs a piece of work in one transaction. A lock conflict makes it try the whole work again after
 * a growing random pause, and any other error is raised at once.
 */
#include "data/Transacao.h"

#include "base/Erro.h"
#include "base/Ui.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <optional>

void EmUmaTransacao(db::Connection &conexao, const std::function<void()> &trabalho, const Insistencia &insistencia)
{
    using std::chrono::milliseconds;
    const auto inicio = std::chrono::steady_clock::now();
    // The wait cursor appears at the first retry and stays until the function returns or throws.
    std::optional<ui::CursorEspera> espera;
    milliseconds pausa = insistencia.pausa;
    for (int tentativa = 1;; ++tentativa) {
        try {
            db::TransactionGuard transacao(conexao);
            trabalho();
            transacao.commit();
            return;
        } catch (const Erro &e) {
            if (!db::isLockConflict(e)) {
                throw;
            }
            // A prazo of zero turns the deadline off, and then only the count of tries bounds the
            // retries.
            const bool semTempo = insistencia.prazo > milliseconds::zero()
                                  && std::chrono::steady_clock::now() - inicio >= insistencia.prazo;
            if (tentativa >= insistencia.tentativas || semTempo) {
                throw Erro(db::recordInUseMessage());
            }
        }
        if (!espera) {
            espera.emplace();
        }
        // A negative pause counts as 0. With pausa 100 the sleep is 50 plus 0 to 100, that is 50
        // to 150 ms.
        const auto ms = static_cast<quint32>(std::max<milliseconds::rep>(pausa.count(), 0));
        QThread::msleep(ms / 2 + QRandomGenerator::global()->bounded(ms + 1));
        // The pause doubles up to the cap: 100, 200, 400, 400 ms.
        pausa = std::min(pausa * 2, insistencia.pausaMaxima);
    }
}

void EmUmaTransacao(db::Connection &conexao, const std::function<void()> &trabalho, int tentativas)
{
    Insistencia insistencia;
    insistencia.tentativas = tentativas;
    EmUmaTransacao(conexao, trabalho, insistencia);
}
