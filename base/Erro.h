#pragma once

#include <QString>

#include <exception>
#include <string>

// A failure with the Portuguese text the window shows in the standard error
// box. Database failures (db::DbError) are of this kind too.
class Erro : public std::exception
{
public:
    explicit Erro(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// A failure already shown to the user (a control reported its refused text):
// it stops what was going on, and windows show nothing more for it.
class ErroSilencioso : public Erro
{
public:
    ErroSilencioso() : Erro(QString()) {}
};
