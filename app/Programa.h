#pragma once

#include "forms/Janelas.h"

class QApplication;
class TfPrincipal;

// Program entry: the fixed regional formats, hints, the interface hooks of
// the core, the data module's start-up and the main window. Returns the
// process exit code.
int ExecutarPrograma(QApplication &app);

// The counter's receipts: "Recibo Bobina" prints the roll receipt on the
// user's roll printer (the setting of "Configurar Impressão Bobina...").
void InstalarRecibos();

// The program's windows by their object names: the factory the windows'
// pickers and the main window's entries use.
class TJanelasDoPrograma : public TFabricaJanelas
{
public:
    TfBase *criar(const QString &nome, TdmA &dm, QWidget *pai = nullptr) override;
};
TJanelasDoPrograma &janelasDoPrograma();

// The windows the main window's entries open, each on its action (the
// program's window factory installed on the way).
void registrarJanelas(TfPrincipal &principal);
