-- The suite's server routines of the plant on PostgreSQL, in PL/pgSQL: the
-- same behaviour as the embedded engine's (host/plantdb/TavroPackages.cpp).
-- Runs after plant.sql (translated) as the plant's owner; each routine ends
-- with a line holding only "/".
--
-- PostgreSQL has no packages: "SCHEMA.PACKAGE.NAME" is the function
-- "PACKAGE.NAME" of the schema, named in upper case as Oracle stores it, so
-- that the module's statements and blocks call it as they are written.
-- Procedures are functions returning void (a block calls them with SELECT).
-- Per-session state lives in the session's own settings ("tavro.*").

-- Dates as the module writes them. The translation reads the format from
-- tavro.nls_date_format; orafce's TO_DATE from its own setting.
CREATE OR REPLACE FUNCTION "TAVRO"."SET_NLS_PARAMETERS"() RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  PERFORM set_config('tavro.nls_date_format', 'DD/MM/YYYY HH24:MI:SS', false);
  PERFORM set_config('orafce.nls_date_format', 'DD/MM/YYYY HH24:MI:SS', false);
  PERFORM set_config('datestyle', 'ISO, DMY', false);
END
$$
/

CREATE OR REPLACE FUNCTION "TAVRO"."PKG_TAVRO.SET_EMPRESA"(empresa numeric) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  PERFORM set_config('tavro.empresa', coalesce(CAST(empresa AS text), ''), false);
END
$$
/

CREATE OR REPLACE FUNCTION "TAVRO"."PKG_TAVRO.GET_EMPRESA"() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CAST(nullif(current_setting('tavro.empresa', true), '') AS numeric)
$$
/

-- 1 when the session's user may see the company. Plain SQL, so that the
-- lists that filter every row by it get it inlined.
CREATE OR REPLACE FUNCTION "TAVRO"."PERMISSAO_EMPRESA"(codigo_empresa numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE
           WHEN codigo_empresa IS NULL THEN 0
           WHEN EXISTS (SELECT 1 FROM "TAVRO"."EMPRESAS_PERMITIDAS" p
                         WHERE p."CODIGO_EMPRESA" = codigo_empresa) THEN 1
           ELSE 0
         END
$$
/

-- The user-facing wording of a raw error message.
CREATE OR REPLACE FUNCTION "TAVRO"."PKG_ERRO.MENSAGEM_ERRO"(mensagem text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
  spaces CONSTANT text := E' \t\n\r\f\v';
  found text[];
  code integer;
  rest text;
  next_error integer;
  wording text;
BEGIN
  IF mensagem IS NULL OR mensagem = '' THEN
    RETURN NULL;
  END IF;
  found := regexp_match(mensagem, 'ORA-(\d{5})');
  IF found IS NULL THEN
    -- The module's own messages are already worded for the user.
    RETURN mensagem;
  END IF;
  code := CAST(found[1] AS integer);
  rest := btrim(substr(mensagem, regexp_instr(mensagem, 'ORA-\d{5}:?\s*', 1, 1, 1)), spaces);
  IF code BETWEEN 20000 AND 20999 THEN
    -- Application errors carry their wording; the stack lines after it go.
    next_error := strpos(rest, E'\nORA-');
    IF next_error = 0 THEN
      RETURN rest;
    END IF;
    RETURN btrim(left(rest, next_error - 1), spaces);
  END IF;
  SELECT w.texto INTO wording
    FROM (VALUES
      (1, 'Já existe um registro com esta chave.'),
      (54, 'O registro está em uso por outro usuário. Tente novamente em instantes.'),
      (900, 'Comando SQL inválido.'),
      (904, 'O comando faz referência a uma coluna ou nome inexistente.'),
      (918, 'O comando faz referência a uma coluna de forma ambígua.'),
      (933, 'Comando SQL encerrado de forma incorreta.'),
      (936, 'Falta uma expressão no comando SQL.'),
      (942, 'Tabela ou visão inexistente, ou sem permissão de acesso.'),
      (955, 'Já existe um objeto com este nome.'),
      (1008, 'Nem todos os parâmetros do comando foram informados.'),
      (1013, 'Operação cancelada pelo usuário.'),
      (1017, 'Usuário ou senha inválidos.'),
      (1031, 'Privilégios insuficientes para a operação.'),
      (1400, 'Um campo obrigatório não foi informado.'),
      (1476, 'Divisão por zero.'),
      (1722, 'Número inválido.'),
      (1839, 'Data inválida para o mês informado.'),
      (1843, 'Mês inválido.'),
      (1847, 'O dia do mês deve estar entre 1 e o último dia do mês.'),
      (1858, 'Foi encontrado um caractere não numérico onde se esperava um número na data.'),
      (1861, 'A data não está no formato esperado.'),
      (1924, 'Papel do banco de dados não concedido ou inexistente.'),
      (1979, 'Senha do papel do banco de dados inválida.'),
      (2290, 'Um valor não atende às regras de validação da tabela.'),
      (2291, 'Registro relacionado não encontrado.'),
      (2292, 'O registro possui registros dependentes e não pode ser excluído.'),
      (3113, 'A comunicação com o banco de dados foi interrompida.'),
      (3114, 'Não há conexão com o banco de dados.'),
      (12154, 'Não foi possível localizar o banco de dados.'),
      (16000, 'O banco de dados está aberto somente para leitura.')
    ) AS w(codigo, texto)
   WHERE w.codigo = code;
  IF wording IS NOT NULL THEN
    RETURN wording;
  END IF;
  RETURN 'Ocorreu um erro no banco de dados (ORA-' || lpad(CAST(code AS text), 5, '0')
         || '). Procure o suporte com as informações técnicas.';
END
$$
/

-- The posting that failed left its inconsistencies pending; record them for
-- the list, and clear them once the user has seen them.
CREATE OR REPLACE FUNCTION "TAVRO_FIS"."PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"() RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  DELETE FROM "TAVRO_FIS"."INCONSISTENCIA_CONTABILIZACAO";
  INSERT INTO "TAVRO_FIS"."INCONSISTENCIA_CONTABILIZACAO"
         ("CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO")
  SELECT "CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO"
    FROM "TAVRO_FIS"."INCONSISTENCIA_PENDENTE";
END
$$
/

CREATE OR REPLACE FUNCTION "TAVRO_FIS"."PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"() RETURNS void
LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  DELETE FROM "TAVRO_FIS"."INCONSISTENCIA_CONTABILIZACAO";
END
$$
/
