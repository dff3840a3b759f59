-- SPDX-FileCopyrightText: 2026 Dellivorn Bench developers <dev@dellivorn.example>
-- SPDX-License-Identifier: Apache-2.0
--
-- Each phone's latest run, kept by the server as runs arrive, so "All benches" reads one row
-- per phone. Included by schema.sql and upgrade-to-2.sql (psql's \ir), inside their
-- transaction; the bench runs the same text (built into it, psql's lines left out) when it
-- makes or upgrades a store.
--
-- The trigger runs as the tables' owner (the run-time role may only read bench_phones), with
-- its search path pinned to the tables' own schema.
--
-- revoke-execute.sql includes this file for its last statement only (phones_execute_only set).
\if :{?phones_execute_only}
\else
CREATE TABLE bench_phones (
    phone_key text PRIMARY KEY,
    run_id text NOT NULL,
    bench text NOT NULL,
    manufacturer text NOT NULL,
    model text NOT NULL,
    imei text NOT NULL,
    serial text NOT NULL,
    completed_at timestamptz NOT NULL
);
CREATE INDEX bench_phones_latest ON bench_phones (completed_at, phone_key);

DO $do$ BEGIN EXECUTE format($f$
CREATE FUNCTION bench_phones_keep() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = %I, pg_temp AS $body$
BEGIN
    INSERT INTO bench_phones AS phone (phone_key, run_id, bench, manufacturer, model, imei, serial, completed_at)
    VALUES (CASE WHEN NEW.imei <> '' THEN NEW.imei ELSE NEW.serial END, NEW.run_id, NEW.bench,
            NEW.manufacturer, NEW.model, NEW.imei, NEW.serial, NEW.completed_at)
    ON CONFLICT (phone_key) DO UPDATE SET run_id = EXCLUDED.run_id, bench = EXCLUDED.bench,
        manufacturer = EXCLUDED.manufacturer, model = EXCLUDED.model, imei = EXCLUDED.imei,
        serial = EXCLUDED.serial, completed_at = EXCLUDED.completed_at
    WHERE (phone.completed_at, phone.run_id) < (EXCLUDED.completed_at, EXCLUDED.run_id);
    RETURN NULL;
END
$body$$f$, current_schema()); END $do$;

CREATE TRIGGER bench_runs_keep_phones AFTER INSERT ON bench_runs
    FOR EACH ROW EXECUTE FUNCTION bench_phones_keep();

-- The runs already there (a version 1 store; none in a new one): each phone's latest. The
-- caller holds bench_runs locked, so no run arrives between this and the trigger.
INSERT INTO bench_phones (phone_key, run_id, bench, manufacturer, model, imei, serial, completed_at)
SELECT DISTINCT ON (CASE WHEN imei <> '' THEN imei ELSE serial END)
       CASE WHEN imei <> '' THEN imei ELSE serial END, run_id, bench, manufacturer, model, imei, serial, completed_at
FROM bench_runs
ORDER BY CASE WHEN imei <> '' THEN imei ELSE serial END, completed_at DESC, run_id DESC;
\endif

-- The function runs with the owner's rights, so only the trigger may run it: a role allowed no
-- more than to connect could otherwise attach it to a table of its own (a TEMP table) and
-- write any row into bench_phones. Nothing is lost by it: a trigger fires whoever inserts.
-- A bench whose role owns the function runs this statement (alone) at every connection, so a
-- store made before it has it too; it changes nothing the second time.
REVOKE EXECUTE ON FUNCTION bench_phones_keep() FROM PUBLIC;
