-- SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
-- SPDX-License-Identifier: Apache-2.0
--
-- The schema's version table (its row is written by the caller) and the runs, one row per
-- completed run. Included by schema.sql (psql's \ir), inside its transaction; the bench runs
-- the same text (built into it) when it makes a store.

-- The schema's version, one row; a bench refuses to send to a version it does not know.
CREATE TABLE bench_schema (version integer NOT NULL);

-- run_id is made once by the bench when the run completes: a send repeated after a lost reply
-- is the same run (INSERT ... ON CONFLICT (run_id) DO NOTHING).
CREATE TABLE bench_runs (
    run_id text PRIMARY KEY,
    bench text NOT NULL,
    device_id text NOT NULL,
    manufacturer text NOT NULL,
    model text NOT NULL,
    imei text NOT NULL,
    serial text NOT NULL,
    completed_at timestamptz NOT NULL,
    results jsonb NOT NULL,
    received_at timestamptz NOT NULL DEFAULT now()
);
-- A phone is its IMEI, else its serial number: the report looks its runs up so.
CREATE INDEX bench_runs_phone ON bench_runs
    ((CASE WHEN imei <> '' THEN imei ELSE serial END), completed_at);
