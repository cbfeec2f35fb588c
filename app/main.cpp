/*
 * Builds the application object and returns the program's exit code.
 */
#include "app/Aplicacao.h"
#include "app/Programa.h"

int main(int argc, char *argv[])
{
    Aplicacao app(argc, argv);
    return ExecutarPrograma(app);
}
