/*
 * Builds the total-movement dialog: an optional seller, a one-day period and one grouping out of
 * the list totalmov::Agrupamentos gives, laid out in two columns. OK turns these choices into a
 * filter, from which totalmov builds the SQL and its parameters, and hands ExecutarRelatorio a set
 * of steps: how to lay out the page report from the data module's report set and, when Bobina is
 * checked, how to print to the roll printer instead.
 */
#include "forms/RelatorioTotalMovimento.h"

#include "forms/CamposRelatorio.h"
#include "forms/Pessoas.h"

#include "data/ModuloDados.h"
#include "data/Bobina.h"
#include "data/TotalMovimento.h"
#include "dataset/RecordSet.h"
#include "reports/ModuloRelatorio.h"
#include "reports/TotalMovimento.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

TfRelatorioTotalMovimento::TfRelatorioTotalMovimento(TdmA &dm, QWidget *parent)
    : TfDialogo(dm, QStringLiteral("fRelatorioTotalMovimento"), parent)
{
    setWindowTitle(QStringLiteral("Relatório Total Movimento"));
    auto *form = new QFormLayout;
    corpo()->addLayout(form);

    vendedor = new SeletorCodigo(*this, dm,
                                 {QStringLiteral("VENDEDOR"), QStringLiteral("Vendedor"), QStringLiteral("&Vendedor"),
                                  QStringLiteral("Código Vendedor"), QStringLiteral("Nome Vendedor"), QStringLiteral("F4"),
                                  [](TdmA &d) -> TfCadastro * { return new TfVendedor(d); },
                                  [](TdmA &d) -> RecordSet & { return *d.cdsVendedor; }});
    eVendedorCodigo = vendedor->eCodigo;
    eVendedorNome = vendedor->eNome;
    auto *rotulo = new QLabel(QStringLiteral("&Vendedor"), this);
    rotulo->setBuddy(eVendedorCodigo);
    form->addRow(rotulo, vendedor->linha);

    const QDate hoje = dm.sessao.Data.isValid() ? dm.sessao.Data : QDate::currentDate();
    // Both ends start on the session date, or today; showEvent resets them each time the dialog is
    // shown, so a reused dialog starts on the current day again.
    periodo = std::make_unique<Periodo>(*this, hoje, hoje);
    dtpInicio = periodo->dtpInicio;
    dtpFim = periodo->dtpFim;
    form->addRow(periodo->grade);

    auto *caixa = new QGroupBox(QStringLiteral("&Agrupar"), this);
    caixa->setObjectName(QStringLiteral("gbAgrupar"));
    auto *grade = new QGridLayout(caixa);
    rgAgrupar = new QButtonGroup(this);
    rgAgrupar->setObjectName(QStringLiteral("rgAgrupar"));
    const QList<totalmov::Agrupamento> &lista = totalmov::Agrupamentos();
    // Buttons fill the first column first: with 7 groupings, porColuna is (7 + 1) / 2 = 4, so
    // indexes 0 to 3 go down column 0 and 4 to 6 down column 1, at row i % 4 and column i / 4.
    const int porColuna = (static_cast<int>(lista.size()) + 1) / 2;
    for (int i = 0; i < lista.size(); ++i) {
        auto *b = new QRadioButton(lista[i].rotulo, caixa);
        // The button's id is its index in the list, so checkedId leads back to the same grouping
        // in aOKExecute.
        rgAgrupar->addButton(b, i);
        grade->addWidget(b, i % porColuna, i / porColuna);
        agrupar << b;
    }
    agrupar[totalmov::AgruparPadrao]->setChecked(true);
    corpo()->addWidget(caixa);

    cbBobina = new QCheckBox(QStringLiteral("&Bobina"), this);
    cbBobina->setObjectName(QStringLiteral("cbBobina"));
    corpo()->addWidget(cbBobina);
    setFocusProxy(eVendedorCodigo);
}

TfRelatorioTotalMovimento::~TfRelatorioTotalMovimento() = default;

void TfRelatorioTotalMovimento::showEvent(QShowEvent *event)
{
    TfDialogo::showEvent(event);
    const QDate hoje = dm().sessao.Data.isValid() ? dm().sessao.Data : QDate::currentDate();
    dtpInicio->setDate(hoje);
    dtpFim->setDate(hoje);
    eVendedorCodigo->setFocus();
}

void TfRelatorioTotalMovimento::aOKExecute()
{
    totalmov::Filtro f;
    // checkedId is -1 when no button is checked; the default grouping is then used.
    f.agrupar = rgAgrupar->checkedId() < 0 ? totalmov::AgruparPadrao : rgAgrupar->checkedId();
    const QString codigo = eVendedorCodigo->text().trimmed();
    // An empty seller code leaves vendedor unset in the filter.
    if (!codigo.isEmpty()) {
        f.vendedor = codigo.toLongLong();
    }
    f.inicio = periodo->inicio();
    f.fim = periodo->fim();
    const QString rotulo = totalmov::Agrupamentos().at(f.agrupar).rotulo;
    const QString nome = eVendedorNome->text();
    // The steps below keep a reference to the data module's report set and copies of the grouping
    // caption and the seller's code and name.
    RecordSet &rs = *dm().cdsRelatorio;

    PassosRelatorio passos;
    passos.sql = totalmov::Sql(f);
    passos.parametros = totalmov::Parametros(f);
    passos.ordem = QStringLiteral("CODIGO");
    // Without Bobina the roll step stays empty and only the page step is set.
    if (cbBobina->isChecked()) {
        passos.bobina = [this, &rs, rotulo, codigo, nome] {
            const QStringList linhas = totalmov::LinhasBobina(rs, CabecalhoBobina(dm()), rotulo, codigo, nome);
            EnviarBobina(ImpressoraBobina(), ImpressaoBobina(linhas));
        };
    }
    passos.preparar = [&rs, rotulo, codigo, nome](TdmR &dmR) { PrepararTotalMovimento(dmR, rs, rotulo, codigo, nome); };
    ExecutarRelatorio(dm(), passos);
}
