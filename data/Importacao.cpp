#include "data/Importacao.h"

#include "data/A.h"
#include "data/Consultas.h"
#include "data/Erro.h"
#include "data/Progresso.h"
#include "data/Prompt.h"
#include "data/Transacao.h"
#include "dataset/Provider.h"

#include <utility>

void LoteEntrada::passo(int feito, const QString &texto)
{
    if (!m_progresso.passo(feito, texto)) {
        throw ErroSilencioso();
    }
}

void EntrarEmUmaTransacao(TdmA &dm, RecordSet &rs, const QString &titulo, int total, bool reler,
                          const std::function<void(LoteEntrada &)> &corpo)
{
    if (!rs.active()) {
        if (const Consulta *c = consulta(rs.objectName())) {
            rs.commandText = c->vazia();
        }
        rs.open();
    }
    if (rs.state() != DataState::Browse) {
        rs.post();
    }
    if (rs.changeCount() > 0) {
        throw Erro(QStringLiteral("Grave ou cancele as alterações pendentes antes de importar"));
    }

    // Each post saves its line in the run's transaction; the lines are
    // re-read together at the end rather than one by one.
    Provider &provedor = *rs.provider;
    struct Restaurar {
        RecordSet &rs;
        Provider &provedor;
        std::function<void(RecordSet &)> depois;
        bool reler;
        ~Restaurar()
        {
            rs.afterPost = std::move(depois);
            provedor.refreshAfterApply = reler;
            rs.enableControls();
        }
    } restaurar{rs, provedor, std::exchange(rs.afterPost, [](RecordSet &r) {
                    if (r.changeCount() > 0 && r.applyUpdates(0) > 0) {
                        throw ErroSilencioso();
                    }
                }),
                std::exchange(provedor.refreshAfterApply, false)};
    rs.disableControls();

    auto progresso = ui::progresso(titulo, total);
    LoteEntrada lote(*progresso);
    const auto desfazer = [&] {
        if (rs.state() != DataState::Browse) {
            rs.cancel();
        }
        rs.cancelUpdates();
        rs.discardRows(lote.m_entradas);
        lote.m_entradas.clear();
    };
    try {
        EmUmaTransacao(dm.Conexao(), [&] {
            desfazer(); // what a try undone by a conflict left in the record set
            corpo(lote);
            progresso->passo(total, QStringLiteral("Gravando..."));
        });
    } catch (...) {
        desfazer();
        throw;
    }
    if (reler) {
        provedor.refreshRows(rs, lote.m_entradas);
    }
    if (!lote.m_entradas.isEmpty()) {
        rs.gotoBookmark(lote.m_entradas.last());
        dm.LembrarUltimos(rs);
    }
}

bool ContinuarImportacao(TdmA &dm, const QString &titulo, const QString &texto)
{
    return dm.prompt()
           && dm.prompt()->mensagem(titulo, texto, Prompt::Icone::Pergunta, Prompt::Ok | Prompt::Cancelar) == Prompt::Ok;
}

void VerificarLeitura(const distribuidor::LeituraNota &leitura, distribuidor::Tipo tipo, const QString &oque)
{
    if (leitura.vazio) {
        throw Erro(QStringLiteral("Arquivo vazio"));
    }
    if (!leitura.erros.isEmpty()) {
        throw Erro(QStringLiteral("O arquivo tem linhas inválidas; nada foi importado.\n\n")
                   + TextoErrosLinha(leitura.erros));
    }
    if (leitura.itens.isEmpty()) {
        throw Erro(QStringLiteral("O arquivo não tem linhas de %1 do tipo %2; nada foi importado.")
                       .arg(oque, distribuidor::NomeTipo(tipo)));
    }
}

int PontoEsperado(TdmA &dm, const distribuidor::LeituraNota &leitura, const std::optional<FornecedorArquivo> &fornecedor)
{
    if (fornecedor) {
        return fornecedor->codigof;
    }
    const auto primeiro = FornecedorDoCodigo(dm, leitura.fornecedorPrimeiraLinha);
    return primeiro ? primeiro->codigof : 0;
}
