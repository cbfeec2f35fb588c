#pragma once

#include <QApplication>

#include <functional>

class Prompt;
class QLocalServer;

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

// One Velto at a time has a database file opened on this computer (the
// engine of one process holds it). The running one listens on a local
// channel named after the file; a second start, refused the file, asks it
// through the channel to bring its window forward.
class CanalDoBanco
{
public:
    CanalDoBanco();
    ~CanalDoBanco();
    CanalDoBanco(const CanalDoBanco &) = delete;
    CanalDoBanco &operator=(const CanalDoBanco &) = delete;

    // The channel's name: the same for every way of writing the file's path.
    static QString nome(const QString &banco);
    // Answers later starts on `banco` with `mostrar`.
    void escutar(const QString &banco, std::function<void()> mostrar);
    // Asks the Velto that has `banco` open to come forward; false when none
    // answers.
    static bool pedirParaMostrar(const QString &banco);

private:
    QLocalServer *m_servidor = nullptr;
    std::function<void()> m_mostrar;
};
