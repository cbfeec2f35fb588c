/*
 * Builds the customer statement dialog: a customer picked through a code selector, a period and
 * print options. OK reads the statement for the selector's code and the period, raises Erro when
 * it has no lines, then prints it either on the roll printer or as a page report. After a page
 * report it can also create a PDF addressed to the statement's own customer, with no question
 * asked.
 */
#include "forms/RelatorioExtratoCliente.h"

#include "forms/Pessoas.h"
#include "forms/CamposRelatorio.h"

#include "data/ModuloDados.h"
#include "data/Bobina.h"
#include "base/Erro.h"
#include "data/ExtratoCliente.h"
#include "base/Ui.h"
#include "dataset/RecordSet.h"
#include "reports/ExtratoCliente.h"
#include "reports/ModuloRelatorio.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>
#include <optional>

TfRelatorioExtratoCliente::TfRelatorioExtratoCliente(TdmA &dm, QWidget *parent)
    : TfDialogo(dm, QStringLiteral("fRelatorioExtratoCliente"), parent)
{
    setWindowTitle(QStringLiteral("Relatório Extrato Cliente"));
    auto *form = new QFormLayout;
    corpo()->addLayout(form);

    // The selector gets the table, captions, tooltips, the F3 key, a factory for the customers
    // window and the record set it picks from; its code and name edits are kept in the public
    // fields below.
    cliente = new SeletorCodigo(*this, dm,
                                {QStringLiteral("CLIENTE"), QStringLiteral("Cliente"), QStringLiteral("&Cliente"),
                                 QStringLiteral("Código Cliente"), QStringLiteral("Nome Cliente"), QStringLiteral("F3"),
                                 [](TdmA &d) -> TfCadastro * { return new TfCliente(d); },
                                 [](TdmA &d) -> RecordSet & { return *d.cdsCliente; }});
    eClienteCodigo = cliente->eCodigo;
    eClienteNome = cliente->eNome;
    auto *rotulo = new QLabel(QStringLiteral("&Cliente"), this);
    rotulo->setBuddy(eClienteCodigo);
    form->addRow(rotulo, cliente->linha);

    // The period defaults to the 30 days ending on the session date, or on today when the session
    // has no valid date.
    const QDate hoje = dm.sessao.Data.isValid() ? dm.sessao.Data : QDate::currentDate();
    periodo = std::make_unique<Periodo>(*this, hoje.addDays(-30), hoje);
    form->addRow(periodo->grade);
    cbInicio = periodo->cbInicio;
    dtpInicio = periodo->dtpInicio;
    cbFim = periodo->cbFim;
    dtpFim = periodo->dtpFim;

    // Each box is added to the body as it is made, so this creation order is the order on screen.
    const auto caixa = [this](const char *nome, const QString &texto) {
        auto *c = new QCheckBox(texto, this);
        c->setObjectName(QString::fromLatin1(nome));
        corpo()->addWidget(c);
        return c;
    };
    cbTituloCapa = caixa("cbTituloCapa", QStringLiteral("&Título Capa"));
    cbMensagem = caixa("cbMensagem", QStringLiteral("&Mensagem"));
    cbRecibo = caixa("cbRecibo", QStringLiteral("&Recibo"));
    cbBobina = caixa("cbBobina", QStringLiteral("&Bobina"));
    cbEmail = caixa("cbEmail", QStringLiteral("&Email"));

    // OK is enabled only while the code edit has text; this is checked again whenever the selector
    // reports a code change, and once now.
    const auto atualizar = [this] {
        const bool pode = !eClienteCodigo->text().isEmpty();
        aOK->setEnabled(pode);
        bOK->setEnabled(pode);
    };
    connect(cliente, &SeletorCodigo::codigoMudou, this, atualizar);
    atualizar();
    setFocusProxy(eClienteCodigo);
    setMinimumWidth(460);
}

TfRelatorioExtratoCliente::~TfRelatorioExtratoCliente() = default;

void TfRelatorioExtratoCliente::preencher(int codigo, const QString &nome)
{
    cliente->tomar(QString::number(codigo), nome);
}

void TfRelatorioExtratoCliente::showEvent(QShowEvent *event)
{
    TfDialogo::showEvent(event);
    eClienteCodigo->setFocus();
}

void TfRelatorioExtratoCliente::aOKExecute()
{
    ExtratoCliente e;
    {
        ui::CursorEspera espera;
        // The wait cursor covers only the read, so it is gone before an error or the report
        // appears.
        e = LerExtratoCliente(dm(), eClienteCodigo->text().toInt(), periodo->inicio(), periodo->fim());
    }
    if (e.linhas.isEmpty()) {
        throw Erro(QStringLiteral("Não encontrou registro"));
    }
    OpcoesExtrato o;
    o.tituloCapa = cbTituloCapa->isChecked();
    o.mensagem = cbMensagem->isChecked();
    o.recibo = cbRecibo->isChecked();
    const QStringList mensagens = MensagensImpressao(dm());
    // The roll printer ends the action: the Email box is then not used.
    if (cbBobina->isChecked()) {
        ui::CursorEspera espera;
        EnviarBobina(ImpressoraBobina(), TextoBobina(LinhasBobinaExtrato(e, CabecalhoBobina(dm()), mensagens, o)));
        return;
    }
    TdmR dmR(dm());
    PrepararExtratoCliente(dmR, e, o, mensagens);
    dmR.Executar();
    // Unlike the return-call report, the PDF's code, name and address come from the statement
    // read, not from a question.
    if (cbEmail->isChecked()) {
        dmR.CriarPdf(QStringLiteral("Extrato Cliente"), QString::number(e.codigo), e.nome, e.email);
    }
}
