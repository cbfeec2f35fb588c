#pragma once

#include "dataset/Field.h"

#include <QString>
#include <QStringList>
#include <QVector>

// A field that the record set fills on the client and that no statement
// returns: the calculated values (ESTOQUE, the gross and net totals, TOTAL)
// and internal ones held with a loaded row but never saved (ERRO).
struct CampoCalculado {
    const char *nome;
    FieldType tipo;
    int tamanho = 0;      // strings only
    bool interno = false; // kept with the row (set by code), not computed
};

// The statements of one record set of the data module.
//
// `base` is the SELECT without a WHERE clause. It ends with a blank, so the
// search panels append their "WHERE ... AND ..." text directly to it, and the
// applied rows are re-read from it with a condition on the key. `vazia()` is
// the statement the record set is opened with when no rows are wanted
// (RecordSet::openEmpty: prepared for its columns, never run).
//
// Joined record sets return the table's own columns under their own names
// and every column of a joined table either under an alias (P.NOME
// PRODUTO_NOME) or from another relation (E.TITULO_CAPA); `escritas` lists
// the columns that go back to `tabela`. It is given explicitly because two
// item record sets read EDICAO_ID as E.ID of the joined edition (the same
// value through the inner join) and still write it to their own table.
// For the single-table record sets `escritas` is empty: every column is the
// table's own.
struct Consulta {
    const char *nome;   // the record set, "cdsProduto"
    const char *tabela; // the table written back, "" for none
    QString base;
    const char *semLinhas = "WHERE 1 = 2";
    QStringList escritas;
    QVector<CampoCalculado> calculados;
    // The column a window finds one row by its code with ("E.CODIGO"), for
    // the statement of a window opened on a code; null: none.
    const char *porCodigo = nullptr;

    QString vazia() const { return base + QLatin1String(semLinhas); }
    // The row of one code (":CODIGO"); empty without `porCodigo`.
    QString umCodigo() const
    {
        return porCodigo ? base + QStringLiteral("WHERE %1 = :CODIGO").arg(QLatin1String(porCodigo)) : QString();
    }
};

// Every record set of the data module that has a statement at design time.
const QVector<Consulta> &consultas();

// The entry of the record set (name compared without regard to case), or
// nullptr for a record set without one (cdsImportar, cdsRelatorio).
const Consulta *consulta(const QString &nome);

// A code-range or name criterion of a window's search panel, declared with
// the statements it filters: the label (with its accelerator), the object
// name (a range's two edits are `objeto` + "De" and `objeto` + "Ate"), the
// column (a range: "<coluna> >= :<parametro>_DE ", "<coluna> <= :<parametro>_ATE ")
// or the whole condition (a name: "P.NOME LIKE :NOME "), the parameter, and
// the join the condition needs, added once when a criterion naming it is filled.
struct CriterioPesquisa {
    enum class Tipo { Faixa, Nome };
    Tipo tipo;
    const char *rotulo; // UTF-8
    const char *objeto;
    const char *coluna;
    const char *parametro;
    const char *juncao = "";
};

// The code and name criteria of a window's search panel ("fEdicao"), in the
// panel's order; empty for a window that declares none.
const QVector<CriterioPesquisa> &criteriosPesquisa(const QString &janela);
