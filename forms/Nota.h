#pragma once

#include "forms/Documento.h"

// The delivery notes window: lists, searches, corrects and closes the notes
// (a note is normally created by the first line keyed for it). Also the F11
// picker of the windows that refer to a note.
class TfNota : public TfDocumento
{
    Q_OBJECT

public:
    explicit TfNota(TdmA &dm, QWidget *parent = nullptr);
};
