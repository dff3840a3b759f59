-- SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
-- SPDX-License-Identifier: Apache-2.0
--
-- Brings a version 1 central store (no bench_phones) to version 2, for a DBA who keeps the
-- schema by hand; a bench whose role may create tables does the same itself. Run as the role
-- that owns the tables, naming the benches' run-time role:
--
--   psql "host=db.example.com dbname=bench user=bench_owner sslmode=verify-full" \
--        -v run_role=bench_run -f upgrade-to-2.sql
--
-- Benches sending meanwhile wait for the lock; none loses a run.
\set ON_ERROR_STOP on
BEGIN;

LOCK TABLE bench_runs IN SHARE ROW EXCLUSIVE MODE;
SELECT version = 1 AS at_version_1 FROM bench_schema \gset
\if :at_version_1
\else
\echo 'upgrade-to-2.sql: the schema is not at version 1; nothing done'
\quit
\endif

\ir phones.sql
UPDATE bench_schema SET version = 2;

GRANT SELECT ON bench_phones TO :"run_role";

COMMIT;
