#pragma once

#include <QString>

class RecordSet;

// Saving a record set's fields and rows to a file and loading them back:
// XML (UTF-8, the data-packet layout of client data sets) or the record set's
// own compact binary form. Only rows are saved: callers merge or apply the
// change log first. Loading replaces the fields and rows.
enum class FormatoArquivo { Xml, Binario };

void SalvarRegistros(const RecordSet &rs, const QString &arquivo, FormatoArquivo formato);
void CarregarRegistros(RecordSet &rs, const QString &arquivo, FormatoArquivo formato);
