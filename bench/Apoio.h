#pragma once

#include "data/ModuloDados.h"
#include "base/Prompt.h"

// What the benchmarks need to start the data module without a window: a
// log-in that answers with fixed values and boxes nobody reads.
namespace apoio {

class SemCaixas : public Prompt
{
public:
    int mensagem(const QString &, const QString &, Icone, int) override { return Ok; }
};

class Login : public LoginUi
{
public:
    LoginValores v;
    bool mostrar(LoginValores &valores) override
    {
        valores = v;
        return true;
    }
};

// Starts `dm` on a database file (embedded) or server:path.
inline void iniciar(TdmA &dm, Prompt &caixas, const QString &banco, const QString &usuario, const QString &senha)
{
    Login login;
    login.v = {QString(), banco, usuario, senha};
    dm.DataModuleCreate(login, caixas, QString());
}

} // namespace apoio
