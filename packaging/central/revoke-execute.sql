-- SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
-- SPDX-License-Identifier: Apache-2.0
--
-- Takes from PUBLIC the right to run bench_phones' trigger function, on a version 2 store made
-- before phones.sql did so itself. No change of schema version: benches of every version 2
-- release go on sending. A bench whose role owns the tables does the same at connect; a DBA
-- who keeps the schema by hand runs this once, as the role that owns the tables:
--
--   psql "host=db.example.com dbname=bench user=bench_owner sslmode=verify-full" -f revoke-execute.sql
--
-- Run again, it changes nothing.
\set ON_ERROR_STOP on
\set phones_execute_only true
BEGIN;
\ir phones.sql
COMMIT;
