/*
 * Reads the logged-in user's PERMITE string once per window. It gathers every action the window
 * owns or holds, and for each action whose tag position holds "N" it calls negar, and
 * negarCadastro when the window is a TfCadastro.
 */
#include "app/ConfigurarPermissao.h"

#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "base/Prompt.h"
#include "dataset/Provider.h"
#include "forms/Cadastro.h"

#include <QAction>
#include <QPushButton>
#include <QSet>
#include <QWidget>

namespace {

// Disables the action and keeps it disabled whatever the window's own
// update logic does later.
void negar(QAction *a)
{
    a->setEnabled(false);
    // The "negada" property stops a second handler from being connected if the window is
    // configured again. The setEnabled(false) above still runs every time.
    if (a->property("negada").toBool()) {
        return;
    }
    a->setProperty("negada", true);
    // Any later setEnabled(true) is undone at once.
    QObject::connect(a, &QAction::enabledChanged, a, [a](bool ligada) {
        if (ligada) {
            a->setEnabled(false);
        }
    });
}

// A denied insert, change or delete of a registration window.
void negarCadastro(TfCadastro &cadastro, const QString &acao)
{
    Provider *p = cadastro.registros().provider;
    // Both the English and the Portuguese action names are accepted. A denied change hides no
    // button; it only stops the provider from modifying.
    if (acao == QLatin1String("aInsert") || acao == QLatin1String("aInserir")) {
        cadastro.bInserir->hide();
        if (p) {
            p->allowInsert = false;
        }
    } else if (acao == QLatin1String("aUpdate") || acao == QLatin1String("aAlterar")) {
        if (p) {
            p->allowModify = false;
        }
    } else if (acao == QLatin1String("aDelete") || acao == QLatin1String("aDeletar")) {
        cadastro.bExcluir->hide();
        if (p) {
            p->allowDelete = false;
        }
    }
}

} // namespace

bool PermissaoNegada(const QString &permite, int tag)
{
    // Tags count from 1. With permite "SNS", tag 2 reads 'N' and is denied, while tag 4 is beyond
    // the string and tag 0 is out of range, so neither is denied.
    return tag > 0 && tag <= permite.size() && permite.at(tag - 1) == u'N';
}

void ConfigurarPermissao(TdmA &dm, QWidget &janela)
{
    // SYSDBA matches in any case. With no open connection, nothing is restricted.
    if (dm.sessao.Usuario.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0 || !dm.Conexao().isOpen()) {
        return;
    }
    QVariant permite;
    try {
        permite = dm.Conexao().scalar(QStringLiteral("SELECT PERMITE FROM PERMISSAO WHERE USUARIO = :USUARIO"),
                                      {{QStringLiteral("USUARIO"), dm.sessao.Usuario}});
    } catch (const Erro &e) {
        // A failed query is reported and leaves the window unrestricted.
        if (dm.prompt()) {
            dm.prompt()->erro(e.message());
        }
        return;
    }
    if (permite.isNull()) {
        return; // no row: nothing is denied
    }
    const QString flags = permite.toString();

    // The set merges child actions with actions added to the window, so each is handled once.
    QSet<QAction *> acoes;
    for (QAction *a : janela.findChildren<QAction *>()) {
        acoes.insert(a);
    }
    for (QAction *a : janela.actions()) {
        acoes.insert(a);
    }
    auto *cadastro = qobject_cast<TfCadastro *>(&janela);
    for (QAction *a : std::as_const(acoes)) {
        if (!PermissaoNegada(flags, a->property("tag").toInt())) {
            continue;
        }
        negar(a);
        if (cadastro) {
            negarCadastro(*cadastro, a->objectName());
        }
    }
}
