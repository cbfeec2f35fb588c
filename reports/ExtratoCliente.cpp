#include "reports/ExtratoCliente.h"

#include "base/Formatos.h"
#include "reports/ModuloRelatorio.h"

// Sets the customer statement's callbacks on the data module's report. The header repeats the
// customer line and the column heads on each page. The body prints the movements, the closing
// balance line, and the messages and the receipt when the options ask for them. Both callbacks
// capture the data module and the statement by reference and copy the options and messages, so the
// statement must stay alive until the run ends.
void PrepararExtratoCliente(TdmR &dmR, const ExtratoCliente &e, const OpcoesExtrato &o, const QStringList &mensagens)
{
    rel::Impressao &imp = dmR.rvsRelatorio;
    imp.Titulo = QStringLiteral("Extrato Cliente");

    imp.aoCabecalho = [&dmR, &e](rel::Impressao &p) {
        dmR.Cabecalho(p);
        const double m = p.margens.esquerda;
        p.PrintLeft(QStringLiteral("Cliente  %1  %2").arg(e.codigo).arg(e.nome), m);
        dmR.Regua(p);
        p.NewLine();
        p.PrintLeft(QStringLiteral("Data"), m);
        p.PrintLeft(QStringLiteral("Histórico"), m + 18);
        p.PrintRight(QStringLiteral("Edição"), m + 50);
        p.PrintLeft(QStringLiteral("Produto"), m + 52);
        // These head positions (157 and 172 mm from the margin) must match the body's columns.
        p.PrintRight(QStringLiteral("Quantidade"), m + 157);
        p.PrintRight(QStringLiteral("Valor"), m + 172);
        p.PrintRight(QStringLiteral("Saldo"), p.BordaDireita());
        dmR.Regua(p);
        p.NewLine();
    };

    imp.aoCorpo = [&dmR, &e, o, mensagens](rel::Impressao &p) {
        const double m = p.margens.esquerda;
        for (int i = 0; i < e.linhas.size(); ++i) {
            const ExtratoCliente::Linha &l = e.linhas[i];
            p.PrintLeft(l.data.toString(QStringLiteral("dd/MM/yy")), m);
            // History codes 9 and above print as their number; lower ones print their name.
            p.PrintLeft(l.historicoCodigo >= 9 ? QString::number(l.historicoCodigo) : l.historicoNome, m + 18);
            p.PrintRight(l.edicaoCapa, m + 50);
            p.PrintLeft(ExtratoCliente::produto(l, o.tituloCapa), m + 52);
            p.PrintRight(QString::number(l.quantidade), m + 157);
            p.PrintRight(fmt::moeda(l.valor), m + 172);
            p.PrintRight(fmt::moeda(l.saldo), p.BordaDireita());
            // The separator and the advance come only between movements, so the last movement is
            // followed directly by the closing rule.
            if (i < e.linhas.size() - 1) {
                dmR.Separar(p, i + 1, false);
                dmR.ProximaLinha(p);
            }
        }
        dmR.Regua(p);
        dmR.ProximaLinha(p);
        p.PrintLeft(QStringLiteral("Saldo Atual"), m);
        // Movement count and summed quantity as "count/quantity"; three movements totalling 12
        // copies give "3/12", under Quantidade.
        p.PrintRight(fmt::numero(u",##0", int(e.linhas.size())) + QLatin1Char('/') + fmt::numero(u",##0", e.somaQuantidade),
                     m + 157);
        p.PrintRight(fmt::moeda(e.saldoAtual), p.BordaDireita());
        dmR.Regua(p);
        // The rule under "Saldo Atual" opens the messages' frame.
        if (o.mensagem) {
            for (const QString &msg : mensagens) {
                // Empty messages are skipped and take no line.
                if (!msg.isEmpty()) {
                    dmR.ProximaLinha(p);
                    p.PrintLeft(msg, m);
                }
            }
            dmR.Regua(p);
        }
        if (o.recibo) {
            // The receipt, when chosen, comes after the messages' closing rule.
            dmR.Recibo(p);
        }
    };
}
