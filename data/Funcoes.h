#pragma once

// Help contexts of the windows whose pages go by name rather than by key.
constexpr int kAjudaPermissao = 140;
constexpr int kAjudaBancoDados = 150;
