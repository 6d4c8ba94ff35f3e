#pragma once

// Module-wide references to the objects the start-up creates and to the
// newest query screen. Each is cleared before its object is destroyed.

class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;
class TF_Erro;
class TDataModule_Library;
class TF_ConsultaEntradaProducaoDesossa;

extern TF_PesquisaGlobal* F_PesquisaGlobal;
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
extern TF_Erro* F_Erro;
extern TDataModule_Library* DataModule_Library;
// The most recently created screen; null once the modal screen it named is gone.
extern TF_ConsultaEntradaProducaoDesossa* F_ConsultaEntradaProducaoDesossa;
