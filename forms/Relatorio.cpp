/*
 * Lets the user choose and order the fields of a record set for a listing report. The constructor
 * lists each field that OferecidoNaListagem accepts as a checkable item, and the up and down
 * actions reorder the items. On OK, the checked fields, in list order, are handed to
 * PrepararListagem and the report is run. InstalarRelatorioImportacao registers this dialog as the
 * import window's report.
 */
#include "forms/Relatorio.h"

#include "forms/Importar.h"

#include "base/Erro.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "reports/Listagem.h"
#include "reports/ModuloRelatorio.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TfRelatorio::TfRelatorio(TdmA &dm, RecordSet &registros, const QString &legenda, QWidget *parent)
    : TfDialogo(dm, QStringLiteral("fRelatorio"), parent)
    , cdsRelatorio(registros)
{
    setWindowTitle(legenda);

    clbCampo = new QListWidget(this);
    clbCampo->setObjectName(QStringLiteral("clbCampo"));
    clbCampo->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int i = 0; i < registros.fieldCount(); ++i) {
        const Field &f = registros.field(i);
        if (!OferecidoNaListagem(f)) {
            continue;
        }
        auto *item = new QListWidgetItem(f.displayLabel, clbCampo);
        // The item keeps the field's index in the record set, since fields can be skipped and the
        // rows move. Example: with field 1 skipped, rows 0 to 3 hold indexes 0, 2, 3 and 4.
        item->setData(Qt::UserRole, i);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    if (clbCampo->count() > 0) {
        clbCampo->setCurrentRow(0);
    }

    const auto botao = [this](const char *acao, const char *nome, const QString &texto, QStyle::StandardPixmap imagem) {
        auto *a = new QAction(style()->standardIcon(imagem), texto, this);
        a->setObjectName(QString::fromLatin1(acao));
        addAction(a);
        auto *b = new QPushButton(a->icon(), texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        // autoDefault is off so these buttons never become the dialog's default button, and Enter
        // does not move a field.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        return std::pair{a, b};
    };
    std::tie(aMoverCima, bMoverCima) = botao("aMoverCima", "bMoverCima", QStringLiteral("Mover para cima"),
                                             QStyle::SP_ArrowUp);
    std::tie(aMoverBaixo, bMoverBaixo) = botao("aMoverBaixo", "bMoverBaixo", QStringLiteral("Mover para baixo"),
                                               QStyle::SP_ArrowDown);
    connect(aMoverCima, &QAction::triggered, this, &TfRelatorio::aMoverCimaExecute);
    connect(aMoverBaixo, &QAction::triggered, this, &TfRelatorio::aMoverBaixoExecute);

    auto *linha = new QHBoxLayout;
    linha->addWidget(clbCampo, 1);
    auto *botoes = new QVBoxLayout;
    botoes->addWidget(bMoverCima);
    botoes->addWidget(bMoverBaixo);
    botoes->addStretch();
    linha->addLayout(botoes);
    corpo()->addLayout(linha);
    setFocusProxy(clbCampo);
    resize(420, 400);
}

void TfRelatorio::mover(int passo)
{
    const int de = clbCampo->currentRow();
    const int para = de + passo;
    // A move needs a selected current item and a target row inside the list, so moving the first
    // row up or the last row down does nothing.
    if (de < 0 || !clbCampo->currentItem()->isSelected() || para < 0 || para >= clbCampo->count()) {
        return;
    }
    QListWidgetItem *item = clbCampo->takeItem(de);
    clbCampo->insertItem(para, item);
    // The moved item is made current again, so repeated presses keep moving the same field.
    // Example: row 2 with step -1 goes to row 1.
    clbCampo->setCurrentItem(item);
}

void TfRelatorio::aMoverCimaExecute()
{
    mover(-1);
}

void TfRelatorio::aMoverBaixoExecute()
{
    mover(1);
}

QList<int> TfRelatorio::camposMarcados() const
{
    QList<int> campos;
    // Indexes come in the list's visible order, which sets the order of the report's columns.
    for (int i = 0; i < clbCampo->count(); ++i) {
        const QListWidgetItem *item = clbCampo->item(i);
        if (item->checkState() == Qt::Checked) {
            campos << item->data(Qt::UserRole).toInt();
        }
    }
    return campos;
}

void TfRelatorio::aOKExecute()
{
    const QList<int> campos = camposMarcados();
    if (campos.isEmpty()) {
        // With no checked field, the error is thrown and no report is prepared.
        throw Erro(QStringLiteral("Selecione o campo"));
    }
    TdmR dmR(dm());
    PrepararListagem(dmR, cdsRelatorio, campos, windowTitle());
    dmR.Executar();
}

void InstalarRelatorioImportacao(TdmA &dm)
{
    // The data module is captured by reference, so it must outlive every import window that may
    // call this.
    TfImportar::setRelatorio([&dm](QWidget *janela, RecordSet &rs, const QString &titulo) {
        TfRelatorio relatorio(dm, rs, titulo, janela);
        relatorio.exec();
    });
}
