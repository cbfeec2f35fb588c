#include "data/Transacao.h"

#include "base/Erro.h"
#include "base/Ui.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <QThread>

#include <optional>

void EmUmaTransacao(db::Connection &conexao, const std::function<void()> &trabalho, int tentativas)
{
    std::optional<ui::CursorEspera> espera;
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
            if (tentativa >= tentativas) {
                throw Erro(db::recordInUseMessage());
            }
        }
        if (!espera) {
            espera.emplace();
        }
        QThread::msleep(static_cast<unsigned long>(100 << (tentativa - 1)));
    }
}
