#include "data/RegrasCE.h"

#include "data/A.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

#include <QDate>

void RegrasCE(TdmA &dm, RecordSet &rs)
{
    for (const char *n : {"CODIGO", "USUARIO"}) {
        if (Field *f = rs.findField(QString::fromLatin1(n))) {
            f->readOnly = true;
        }
    }
    if (Field *id = rs.findField(QStringLiteral("ID"))) {
        id->visible = false;
    }
    // The working date read at login, not the computer's clock.
    rs.onNewRecord = [&dm](RecordSet &r) {
        const QDate hoje = dm.Data.isValid() ? dm.Data : QDate::currentDate();
        for (const char *n : {"EMISSAO", "ALTERACAO", "VENCIMENTO"}) {
            r.fieldByName(QString::fromLatin1(n)).setValue(hoje);
        }
        r.fieldByName(QStringLiteral("FECHADA")).setValue(QStringLiteral("N"));
    };
}
