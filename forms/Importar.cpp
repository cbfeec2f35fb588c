/*
 * Provides the import preview dialog over a staging record set, a report hook shared by every
 * preview and installed through setRelatorio, and LegendaGuardada, which shows progress in a
 * window's caption and restores it on destruction. ImportarArquivo chains the steps: prepare the
 * staging set from the target, load the file while the caption shows progress, run either the
 * preview or the given callback, append the rows on OK, and close the staging set.
 */
#include "forms/Importar.h"

#include "data/Exportar.h"
#include "dataset/RecordSet.h"
#include "dataset/RecordSetModel.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include "widgets/MDBGrid.h"

#include <QTableView>
#include <QVBoxLayout>

namespace {

// A function-local static holds one report hook shared by all previews; it stays empty until
// setRelatorio is called.
TfImportar::Relatorio &relatorioInstalado()
{
    static TfImportar::Relatorio r;
    return r;
}

} // namespace

TfImportar::TfImportar(RecordSet &importar, QWidget *parent) : QDialog(parent), m_rs(importar)
{
    setObjectName(QStringLiteral("fImportar"));
    setWindowTitle(QStringLiteral("Importar"));
    resize(640, 400);

    // Rows in file order.
    if (m_rs.active()) {
        // Clearing both index settings leaves the rows in the order the file gave them.
        m_rs.setIndexName(QString());
        m_rs.setIndexFieldNames(QString());
    }

    m_grade = new TMDBGrid(this);
    m_grade->setObjectName(QStringLiteral("dbgImportar"));
    m_grade->setRecordSet(&m_rs);
    m_modelo = m_grade->modelo();
    m_grade->setContextMenuPolicy(Qt::ActionsContextMenu);

    aRelatorio = new QAction(QStringLiteral("Relatório..."), this);
    aRelatorio->setObjectName(QStringLiteral("aRelatorio"));
    m_grade->addAction(aRelatorio);
    connect(aRelatorio, &QAction::triggered, this, [this] {
        // An empty std::function converts to false, so without an installed report the action does
        // nothing.
        if (const Relatorio &r = relatorioInstalado()) {
            r(this, m_rs, windowTitle());
        }
    });

    bOK = new QPushButton(QStringLiteral("&OK"), this);
    bOK->setDefault(true);
    bCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bOK);
    botoes->addWidget(bCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grade);
    layout->addLayout(botoes);
}

// A null window is allowed: the saved caption is then empty and the other methods skip the window.
LegendaGuardada::LegendaGuardada(QWidget *janela) : m_janela(janela), m_legenda(janela ? janela->windowTitle() : QString())
{
}

LegendaGuardada::~LegendaGuardada()
{
    if (m_janela) {
        m_janela->setWindowTitle(m_legenda);
    }
}

void LegendaGuardada::mostrar(const QString &texto)
{
    if (m_janela) {
        m_janela->setWindowTitle(texto);
    }
    // Events are processed so the new caption repaints while long work runs on the same thread.
    QCoreApplication::processEvents();
}

void TfImportar::setRelatorio(Relatorio relatorio)
{
    relatorioInstalado() = std::move(relatorio);
}

bool ImportarArquivo(QWidget *janela, RecordSet &importar, RecordSet &destino, const QString &arquivo,
                     const std::function<bool(RecordSet &)> &previa)
{
    PrepararImportacao(importar, destino);
    {
        LegendaGuardada legenda(janela);
        legenda.mostrar(QStringLiteral("Carregando arquivo..."));
        CarregarImportacao(importar, arquivo, [&legenda](const QString &linha) { legenda.mostrar(linha); });
    }

    bool ok = false;
    if (previa) {
        ok = previa(importar);
    } else {
        TfImportar preview(importar, janela);
        ok = preview.exec() == QDialog::Accepted;
    }
    if (ok) {
        AcrescentarImportados(importar, destino);
    }
    // The staging set is closed whether the rows were taken or not.
    importar.close();
    return ok;
}
