-- SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
-- SPDX-License-Identifier: Apache-2.0
--
-- The central store of Dellivorn Bench: every completed run of every bench, one row per run.
-- A bench that finds no schema creates this one itself (when its role may create tables); a
-- DBA who keeps the benches to INSERT and SELECT creates it once with this file, as the role
-- that is to own the tables, naming the benches' run-time role:
--
--   psql "host=db.example.com dbname=bench user=bench_owner sslmode=verify-full" \
--        -v run_role=bench_run -f schema.sql
--
-- The run-time role is made beforehand, its password set by the DBA (never written in a file
-- the bench reads: the benches take it from libpq's password file or service file):
--
--   CREATE ROLE bench_run LOGIN;
--   \password bench_run
--   GRANT CONNECT ON DATABASE bench TO bench_run;
\set ON_ERROR_STOP on
BEGIN;

\ir runs.sql
INSERT INTO bench_schema (version) VALUES (2);

\ir phones.sql

-- What a bench does at run time: read the version, add runs, list and read runs.
GRANT USAGE ON SCHEMA public TO :"run_role";
GRANT SELECT ON bench_schema TO :"run_role";
GRANT SELECT, INSERT ON bench_runs TO :"run_role";
GRANT SELECT ON bench_phones TO :"run_role";

COMMIT;
