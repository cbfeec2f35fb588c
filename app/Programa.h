#pragma once

class QApplication;
class TfPrincipal;

// Program entry: the fixed regional formats, hints, the interface hooks of
// the core, the data module's start-up and the main window. Returns the
// process exit code.
int ExecutarPrograma(QApplication &app);

// The counter's receipts: "Recibo Bobina" prints the roll receipt on the
// user's roll printer (the setting of "Configurar Impressão Bobina...").
void InstalarRecibos();

// The windows the main window's actions open, each on its action.
void registrarJanelas(TfPrincipal &principal);
