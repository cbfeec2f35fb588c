/*
 * Colour helpers: a palette-derived information colour, a base-colour setter for widgets, and a
 * grid hook that repaints chosen code columns through the grid's per-cell drawing callback.
 */
#include "widgets/Cores.h"

#include "dataset/Field.h"
#include "widgets/MDBGrid.h"

#include <QPainter>
#include <QPalette>
#include <QStyleOptionViewItem>
#include <QWidget>

QColor CorInformacao()
{
    return QPalette().color(QPalette::ToolTipBase);
}

void Colorir(QWidget *w, const QColor &cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    w->setPalette(p);
}

void destacarCodigo(TMDBGrid *grade, const QStringList &colunas)
{
    grade->setDesenhoCelula([grade, colunas](QPainter *painter, const QStyleOptionViewItem &opcao,
                                             const QModelIndex &indice) {
        const Field *f = grade->campoDaColuna(indice.column());
        // Cells outside the named columns, highlighted current-row cells and selected cells keep
        // what the delegate already drew; only the rest are repainted over.
        if (!f || !colunas.contains(f->name()) || grade->celulaDestacada(indice) || (opcao.state & QStyle::State_Selected)) {
            return;
        }
        QStyleOptionViewItem verde(opcao);
        verde.backgroundBrush = QColor::fromRgb(CorCodigo);
        grade->desenharCelulaPadrao(painter, verde, indice);
    });
}
