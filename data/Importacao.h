#pragma once

#include "data/distribuidor/Arquivo.h"
#include "dataset/RecordSet.h"
#include "db/Statement.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class Field;
class TdmA;
namespace ui {
class Progresso;
}

// What the imports of distributor files share: entering the rows of a file
// into an item record set (cdsNotaItem, cdsCEItem) as one piece of work.

// A supplier a file can be entered for.
struct FornecedorArquivo {
    int codigo = 0;
    int codigof = 0;
    QString nome;
    bool ativo = true;
};

// The suppliers whose TIPO_ARQUIVO is the kind's name, by code.
QVector<FornecedorArquivo> FornecedoresDoTipo(TdmA &dm, distribuidor::Tipo tipo);
// The supplier of a code; none when there is no such supplier.
std::optional<FornecedorArquivo> FornecedorDoCodigo(TdmA &dm, int codigo);
// The text of the line errors of a file: the first ten, one a line, and how
// many more there are.
QString TextoErrosLinha(const QVector<distribuidor::ErroLinha> &erros);

// Shows where the import is (the window's caption).
using Legenda = std::function<void(const QString &texto)>;

// Where an entry run is: the progress it reports to and the lines it added.
class LoteEntrada
{
public:
    explicit LoteEntrada(ui::Progresso &progresso) : m_progresso(progresso) {}

    // Reports step `feito` and what is being done; raises ErroSilencioso
    // once the user cancelled (everything of the run is then undone).
    void passo(int feito, const QString &texto);
    // The line just posted (the current row) was saved in the run.
    void entrou(const RecordSet &rs) { m_entradas.append(rs.bookmark()); }
    const QVector<RecordSet::Bookmark> &entradas() const { return m_entradas; }

private:
    friend void EntrarEmUmaTransacao(TdmA &, RecordSet &, const QString &, int, bool,
                                     const std::function<void(LoteEntrada &)> &);
    ui::Progresso &m_progresso;
    QVector<RecordSet::Bookmark> m_entradas;
};

// Runs `corpo`, which appends and posts lines of `rs`, in one transaction of
// the data module's connection: each post saves its line in it (later lines
// see what earlier ones wrote), and the transaction commits at the end. With
// the progress window titled `titulo` for `total` steps and its "Cancelar".
// Tried again whole when another workstation holds or takes what it needs.
// When `corpo` fails or the user cancels, nothing stays: the transaction is
// undone, the lines added are dropped from `rs`, and the error goes on.
// After success the lines are re-read from the server when `reler` is set,
// the last one is current and its values are the next line's.
void EntrarEmUmaTransacao(TdmA &dm, RecordSet &rs, const QString &titulo, int total, bool reler,
                          const std::function<void(LoteEntrada &)> &corpo);

// Shows `texto` where the import is, when there is somewhere to show it.
inline void MostrarLegenda(const Legenda &legenda, const QString &texto)
{
    if (legenda) {
        legenda(texto);
    }
}

// A question a file raises before anything is read in (another point's
// file, a file of another kind): true to go on. Without a prompt nobody can
// say yes, so the import stops.
bool ContinuarImportacao(TdmA &dm, const QString &titulo, const QString &texto);

// The checks of what a reader gave, `linhas` the rows it staged: "Arquivo
// vazio", the lines that do not convert (each named), a file without rows
// of the kind (`oque`: "nota", "chamada encalhe"). Raises Erro.
void VerificarLeitura(const distribuidor::LeituraNota &leitura, qsizetype linhas, distribuidor::Tipo tipo,
                      const QString &oque);

// The point code a file should carry: the chosen supplier's CODIGOF, else
// that of the supplier of a "Lumentra" file's first line (0: unknown).
int PontoEsperado(TdmA &dm, const distribuidor::LeituraNota &leitura, const std::optional<FornecedorArquivo> &fornecedor);

// The staging record set of a file (cdsImportar), empty and open, rows in
// file order. A delivery file's: ITEM, FORNECEDOR_CODIGO, NOTA_CODIGOF,
// PRODUTO_CODIGOF, PRODUTO_NOME, EDICAO_CODIGOF, EDICAO_CAPA, TITULO_CAPA,
// REMESSA, PRECO, DESCONTO, LANCAMENTO, RECOLHIMENTO, TIPO_RECOLHIMENTO,
// CODIGO_BARRAS, ASSUNTO_CODIGO, ASSUNTO_NOME, ASSUNTO_CADASTRADO, CAPA, ERRO;
// a return call's has CE_CODIGOF after NOTA_CODIGOF and EDICAO_CODIGO before
// EDICAO_CODIGOF, and no ASSUNTO_CADASTRADO. Both end with the file's line
// number (LINHA, hidden).
enum class DocumentoArquivo { Nota, Chamada };
void PrepararImportacaoArquivo(RecordSet &importar, DocumentoArquivo documento);
// Appends rows to the staging set one at a time, as a reader gives them
// (Contexto::entregar), each value into the field of its name the set has:
// a file's rows are held once, as the set's compact rows. The set's views
// hear of them when the load ends; the first row is then current.
class CargaImportacao
{
public:
    explicit CargaImportacao(RecordSet &importar);
    ~CargaImportacao();
    CargaImportacao(const CargaImportacao &) = delete;
    CargaImportacao &operator=(const CargaImportacao &) = delete;

    void adicionar(const distribuidor::ItemNota &item);
    // For a reader's context.
    std::function<void(distribuidor::ItemNota &&, distribuidor::LeituraNota &)> entrega()
    {
        return [this](distribuidor::ItemNota &&item, distribuidor::LeituraNota &) { adicionar(item); };
    }

private:
    RecordSet &m_importar;
    // The fields the set has, found once, with the value of each.
    QVector<std::pair<Field *, QVariant (*)(const distribuidor::ItemNota &)>> m_campos;
};

// Reads a file into the staging set prepared for `documento`
// (PrepararImportacaoArquivo) as the reader `ler` gives its rows, and runs
// `verificar` on the reading (the checks and questions of the file, before
// anything else is done with it): the set keeps the rows when it returns
// true; when it returns false or anything raises, the set is left empty.
bool CarregarImportacaoArquivo(RecordSet &importar, DocumentoArquivo documento,
                               const std::function<distribuidor::LeituraNota(const distribuidor::Contexto &)> &ler,
                               const distribuidor::Contexto &contexto,
                               const std::function<bool(const distribuidor::LeituraNota &, qsizetype linhas)> &verificar);

// A row whose code the server draws (MAX + 1 in its insert trigger) can
// collide with another workstation drawing the same code at that moment:
// the unique key `restricao` refusing it makes the whole entry be tried
// again, as a lock conflict does, and the next try draws past the code the
// other workstation took.
db::QueryResult CodigoDoServidor(const QString &restricao, const std::function<db::QueryResult()> &inserir);
