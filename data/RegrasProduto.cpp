/*
 * Applies the product record set's rules: each catalog reference is handed to RegraCatalogo and
 * the supplier to RegraFornecedor, then visibility, read-only and money formats are set directly
 * on the fields looked up by name.
 */
#include "data/RegrasProduto.h"

#include "data/Referencias.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

void RegrasProduto(TdmA &dm, RecordSet &rs)
{
    for (const char *tabela : {"EDITORA", "AUTOR", "ASSUNTO", "GRUPO"}) {
        RegraCatalogo(dm, rs, QString::fromLatin1(tabela));
    }
    RegraFornecedor(dm, rs);
    // The code is numbered by the system; the keys are never shown.
    rs.fieldByName(QStringLiteral("CODIGO")).readOnly = true;
    // fieldByName yields a reference to the set's own field, so these assignments change the
    // record set itself rather than a copy.
    for (const char *nome : {"ID", "FORNECEDOR_ID", "EDITORA_ID", "AUTOR_ID", "ASSUNTO_ID", "GRUPO_ID"}) {
        rs.fieldByName(QString::fromLatin1(nome)).visible = false;
    }
    for (const char *nome : {"PRECO", "DESCONTO"}) {
        Field &f = rs.fieldByName(QString::fromLatin1(nome));
        f.displayFormat = QStringLiteral(",##0.00");
        f.editFormat = QStringLiteral("0.00");
    }
}
