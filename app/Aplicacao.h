#pragma once

#include <QApplication>

class Prompt;

// The program's application object. It is the one safety net under every
// event handler: a failure that escapes a handler is shown in the standard
// error box, the cursor is restored, and the program goes on running (the
// pending changes of every window stay where they were). Handlers that can
// fail still handle their own failures where they have something better to do.
class Aplicacao : public QApplication
{
    Q_OBJECT

public:
    Aplicacao(int &argc, char **argv);

    // Where the errors are shown (the program's message boxes, or a test's).
    void setPrompt(Prompt *prompt) { m_prompt = prompt; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    void mostrar(const QString &texto);

    Prompt *m_prompt = nullptr;
};
