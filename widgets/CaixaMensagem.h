#pragma once

#include "base/Prompt.h"

class QWidget;

// The program's message boxes: Qt message boxes with Portuguese buttons.
class CaixaMensagem : public Prompt
{
public:
    explicit CaixaMensagem(QWidget *parent = nullptr) : m_parent(parent) {}
    int mensagem(const QString &titulo, const QString &texto, Icone icone, int botoes) override;
    bool entrada(const QString &titulo, const QString &rotulo, QString &valor) override;

private:
    QWidget *m_parent;
};
