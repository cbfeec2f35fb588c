/*
 * Runs a saved search chosen from a cut-down search panel: only the saved-search choice stays, and
 * the form tab is hidden. aPesquisar is rewired to pesquisar, which runs the chosen id through
 * generico::executar and then either shows the resulting rows in the list or reports the outcome
 * in a message. Closing calls generico::fechar, but only after the base class has agreed to close.
 */
#include "forms/Generico.h"

#include "widgets/MDBGrid.h"
#include "forms/PainelPesquisa.h"

#include "data/ModuloDados.h"
#include "data/Generico.h"
#include "base/Prompt.h"
#include "dataset/RecordSet.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

TfGenerico::TfGenerico(TdmA &dm, QWidget *parent) : TfCadastro(dm, QStringLiteral("fGenerico"), *dm.cdsGenerico, parent)
{
    setWindowTitle(QStringLiteral("Genérico"));
    // A condition that is never true, so this query returns no rows.
    SelectNenhum = QStringLiteral("SELECT * FROM GENERICO WHERE 1 = 2");

    // Of the search panel only the saved searches stay, always chosen.
    painel = new TPainelPesquisa(*this, QStringLiteral("Genérico"), QStringLiteral("GENERICO"));
    painel->rbPersonalizada->setChecked(true);
    for (QWidget *w : {static_cast<QWidget *>(painel->rbFiltro), static_cast<QWidget *>(painel->rbTodos),
                       static_cast<QWidget *>(painel->bContar)}) {
        w->hide();
    }
    painel->aContar->setEnabled(false);
    aPesquisa = painel->aPesquisa;
    // The panel's own handler is disconnected so that only pesquisar answers aPesquisar.
    disconnect(aPesquisar, &QAction::triggered, painel, nullptr);
    connect(aPesquisar, &QAction::triggered, this, &TfGenerico::pesquisar);

    pcCadastro->setTabVisible(pcCadastro->indexOf(tsFormulario), false);
}

void TfGenerico::showEvent(QShowEvent *event)
{
    TfCadastro::showEvent(event);
    pcCadastro->setCurrentWidget(tsPesquisa);
    painel->cbPersonalizada->setFocus();
}

void TfGenerico::pesquisar()
{
    const int id = painel->idPersonalizada();
    // An id of 0 or below means no saved search is chosen; the base aPesquisarExecute must also
    // agree before anything runs.
    if (id <= 0 || !aPesquisarExecute()) {
        return;
    }
    generico::Resultado r;
    if (!executar([&] { r = generico::executar(dm(), id); })) {
        return;
    }
    // A query result switches to the list; any other kind is reported using the title and text
    // from generico::aviso.
    if (r.tipo == generico::Tipo::Consulta) {
        pcCadastro->setCurrentWidget(tsLista);
        dbgLista->setFocus();
    } else if (Prompt *p = dm().prompt()) {
        const generico::Aviso a = generico::aviso(r);
        p->informacao(a.titulo, a.texto);
    }
}

bool TfGenerico::podeFechar()
{
    if (!TfCadastro::podeFechar()) {
        return false;
    }
    // Reached only when the base class allows closing.
    generico::fechar(dm());
    return true;
}
