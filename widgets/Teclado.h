#pragma once

#include <Qt>

#include <functional>

// The keys held down, read from one place so that tests can hold keys
// without a keyboard.
namespace teclado {

// The modifier keys held now (Ctrl, Shift, Alt).
Qt::KeyboardModifiers modificadores();
// Replaces the reading of the modifier keys; an empty function restores it.
void substituir(std::function<Qt::KeyboardModifiers()> leitura);

// Whether a key other than a modifier is held now: a Qt::Key value, with
// Qt::KeypadModifier added for a key of the numeric keypad
// (Qt::Key_3 | Qt::KeypadModifier). The keys are followed from the key
// events the application receives once acompanhar() has been called.
bool pressionada(int tecla);
// Replaces the reading of the held keys; an empty function restores it.
void substituirTeclas(std::function<bool(int tecla)> leitura);
// Starts following key presses and releases (once per application; the
// grids call it when they are created).
void acompanhar();

} // namespace teclado
