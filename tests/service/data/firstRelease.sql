-- The school server's schema, applied by the set-up as the database's owner; applying it again
-- upgrades in place and keeps every account and result.
--
-- trigtest         tables; nobody but the owner may use the schema
-- trigtest_crypto  pgcrypto; nobody but the owner may use it either
-- trigtest_api     what the lab's connections may call: SECURITY DEFINER functions and the
--                  teacher's views, each granted by name
--
-- Statements end with a semicolon at the end of a line; the set-up sends them one at a time.

-- No function of this owner is executable by everyone unless granted.
ALTER DEFAULT PRIVILEGES REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;

CREATE SCHEMA IF NOT EXISTS trigtest_crypto;
REVOKE ALL ON SCHEMA trigtest_crypto FROM PUBLIC;
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA trigtest_crypto;

CREATE SCHEMA IF NOT EXISTS trigtest;
REVOKE ALL ON SCHEMA trigtest FROM PUBLIC;
CREATE SCHEMA IF NOT EXISTS trigtest_api;
REVOKE ALL ON SCHEMA trigtest_api FROM PUBLIC;

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'trigtest_student') THEN
        CREATE ROLE trigtest_student LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'trigtest_teacher') THEN
        CREATE ROLE trigtest_teacher LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION;
    END IF;
END
$$;

-- Whatever logging the server does, statements of the lab's roles do not carry their values
-- into the log. Only a superuser may set these; for anyone else the server's own settings hold.
DO $$
BEGIN
    IF (SELECT rolsuper FROM pg_catalog.pg_roles WHERE rolname = current_user) THEN
        ALTER ROLE trigtest_student SET log_statement = 'none';
        ALTER ROLE trigtest_student SET log_min_duration_statement = -1;
        ALTER ROLE trigtest_student SET log_parameter_max_length = 0;
        ALTER ROLE trigtest_student SET log_parameter_max_length_on_error = 0;
        ALTER ROLE trigtest_teacher SET log_statement = 'none';
        ALTER ROLE trigtest_teacher SET log_min_duration_statement = -1;
        ALTER ROLE trigtest_teacher SET log_parameter_max_length = 0;
        ALTER ROLE trigtest_teacher SET log_parameter_max_length_on_error = 0;
    END IF;
END
$$;

CREATE TABLE IF NOT EXISTS trigtest.settings (
    one boolean PRIMARY KEY DEFAULT true CHECK (one),
    schema_version integer NOT NULL DEFAULT 1,
    -- Blowfish cost of a password hash: 10 costs about 50 ms on the server.
    bf_cost integer NOT NULL DEFAULT 10 CHECK (bf_cost BETWEEN 4 AND 15),
    -- Wrong passwords in a row for one login before its next try must wait.
    slow_after integer NOT NULL DEFAULT 5 CHECK (slow_after >= 1),
    slow_first_seconds integer NOT NULL DEFAULT 15 CHECK (slow_first_seconds >= 1),
    slow_max_seconds integer NOT NULL DEFAULT 300 CHECK (slow_max_seconds >= 1),
    -- The lab role's password guards nothing (it may only call the functions); kept so that
    -- a second set-up prints the same connection.
    student_password text
);
INSERT INTO trigtest.settings DEFAULT VALUES ON CONFLICT DO NOTHING;

CREATE TABLE IF NOT EXISTS trigtest.accounts (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    login text NOT NULL UNIQUE,
    surname text NOT NULL,
    first_name text NOT NULL,
    -- crypt() of the password; for an account moved from a folder store with an Argon2id
    -- hash, crypt() of that hash's digest until the student's first login.
    password_hash text NOT NULL,
    -- "$argon2id$v=19$m=…,t=…,p=…$salt" of such a moved account, null for every other.
    argon2id_prefix text,
    registered_at timestamptz NOT NULL DEFAULT now(),
    failures integer NOT NULL DEFAULT 0,
    last_failure timestamptz
);

CREATE TABLE IF NOT EXISTS trigtest.sessions (
    -- Only the token's digest: the table never holds what would let someone act as the student.
    token_digest bytea PRIMARY KEY,
    account_id bigint NOT NULL REFERENCES trigtest.accounts ON DELETE CASCADE,
    host text NOT NULL,
    started_at timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE IF NOT EXISTS trigtest.answer_key (
    variant integer NOT NULL CHECK (variant BETWEEN 1 AND 5),
    question integer NOT NULL CHECK (question BETWEEN 2 AND 8),
    option integer NOT NULL CHECK (option BETWEEN 1 AND 3),
    PRIMARY KEY (variant, question)
);

CREATE TABLE IF NOT EXISTS trigtest.attempts (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    account_id bigint NOT NULL REFERENCES trigtest.accounts,
    host text NOT NULL,
    variant integer CHECK (variant BETWEEN 1 AND 5),
    started_at timestamptz NOT NULL DEFAULT now(),
    finished_at timestamptz,
    boxes text CHECK (boxes ~ '^[01]{21}$'),
    score integer CHECK (score BETWEEN 1 AND 8),
    errors text,
    grade text CHECK (grade IN ('2', '3', '4', '5')),
    -- A result moved from a folder store: its grade only.
    imported boolean NOT NULL DEFAULT false,
    CHECK (imported OR variant IS NOT NULL)
);
CREATE INDEX IF NOT EXISTS attempts_account ON trigtest.attempts (account_id, id);

-- The owner's helper for the set-up: the role's password arrives as a SCRAM verifier made by
-- the client, so neither the statement nor the log ever sees a password.
CREATE OR REPLACE FUNCTION trigtest.set_role_verifier(p_role text, p_verifier text) RETURNS void
LANGUAGE plpgsql SET search_path = trigtest, pg_temp AS $$
BEGIN
    IF p_role NOT IN ('trigtest_student', 'trigtest_teacher') THEN
        RAISE EXCEPTION 'not a role of the lab: %', p_role USING ERRCODE = '22023';
    END IF;
    IF p_verifier !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' THEN
        RAISE EXCEPTION 'not a SCRAM verifier' USING ERRCODE = '22023';
    END IF;
    EXECUTE format('ALTER ROLE %I PASSWORD %L', p_role, p_verifier);
END
$$;

-- Score, errors and grade of a sheet of 21 boxes ("0"/"1") against the key the server holds:
-- question 1 always counts; a question is right only with exactly its key's box ticked.
CREATE OR REPLACE FUNCTION trigtest.score_sheet(p_variant integer, p_boxes text,
                                                OUT score integer, OUT errors text, OUT grade text)
LANGUAGE sql STABLE SET search_path = trigtest, pg_temp AS $$
    SELECT s, e, CASE WHEN s <= 3 THEN '2' WHEN s <= 5 THEN '3' WHEN s <= 7 THEN '4' ELSE '5' END
    FROM (
        SELECT (1 + count(*) FILTER (WHERE correct))::integer AS s,
               coalesce(string_agg(question::text || ',', '' ORDER BY question) FILTER (WHERE NOT correct), '') AS e
        FROM (
            SELECT k.question,
                   substr(p_boxes, (k.question - 2) * 3 + 1, 3) = overlay('000' PLACING '1' FROM k.option FOR 1)
                       AS correct
            FROM answer_key k
            WHERE k.variant = p_variant
        ) marks
    ) totals
$$;

-- The account behind a session token; refused as a privilege matter when there is none.
CREATE OR REPLACE FUNCTION trigtest.session_account(p_token text) RETURNS bigint
LANGUAGE plpgsql STABLE SET search_path = trigtest, trigtest_crypto, pg_temp AS $$
DECLARE
    found_id bigint;
BEGIN
    SELECT account_id INTO found_id FROM sessions
    WHERE token_digest = digest(coalesce(p_token, ''), 'sha256');
    IF found_id IS NULL THEN
        RAISE EXCEPTION 'no such session' USING ERRCODE = '42501';
    END IF;
    RETURN found_id;
END
$$;

CREATE OR REPLACE FUNCTION trigtest.open_session(p_account bigint, p_host text) RETURNS text
LANGUAGE plpgsql SET search_path = trigtest, trigtest_crypto, pg_temp AS $$
DECLARE
    token text := encode(gen_random_bytes(32), 'hex');
BEGIN
    INSERT INTO sessions (token_digest, account_id, host)
    VALUES (digest(token, 'sha256'), p_account, coalesce(p_host, ''));
    RETURN token;
END
$$;

-- How long a login must still wait before its next try; 0 when it need not.
CREATE OR REPLACE FUNCTION trigtest.wait_seconds(p_failures integer, p_last timestamptz) RETURNS integer
LANGUAGE sql STABLE SET search_path = trigtest, pg_temp AS $$
    SELECT CASE
        WHEN p_failures < s.slow_after OR p_last IS NULL THEN 0
        ELSE greatest(0, ceil(extract(epoch FROM
                 p_last + make_interval(secs => least(s.slow_max_seconds::double precision,
                     s.slow_first_seconds * power(2::double precision, p_failures - s.slow_after)))
                 - clock_timestamp())))::integer
    END
    FROM settings s
$$;

-- 'registered', 'first' (registered, and no other account was there), 'taken' (the login
-- exists; nothing changed) or 'empty' (a field is empty).
CREATE OR REPLACE FUNCTION trigtest_api.register(p_surname text, p_first_name text, p_login text,
                                                 p_password text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = trigtest, trigtest_crypto, pg_temp AS $$
DECLARE
    alone boolean;
BEGIN
    IF coalesce(p_surname, '') = '' OR coalesce(p_first_name, '') = '' OR coalesce(p_login, '') = ''
       OR coalesce(p_password, '') = '' THEN
        RETURN 'empty';
    END IF;
    IF EXISTS (SELECT FROM accounts WHERE login = p_login) THEN
        RETURN 'taken';
    END IF;
    alone := NOT EXISTS (SELECT FROM accounts);
    INSERT INTO accounts (login, surname, first_name, password_hash)
    VALUES (p_login, p_surname, p_first_name,
            crypt(p_password, gen_salt('bf', (SELECT bf_cost FROM settings))))
    ON CONFLICT (login) DO NOTHING;
    IF FOUND THEN
        RETURN CASE WHEN alone THEN 'first' ELSE 'registered' END;
    END IF;
    RETURN 'taken';
END
$$;

-- status: 'ok' with the session token; 'unknown' login; 'wrong' password; 'slowed' with the
-- seconds to wait (the password was not even checked); 'argon2id' with the salt and costs of a
-- moved account, whose client answers through log_in_moved.
CREATE OR REPLACE FUNCTION trigtest_api.log_in(p_login text, p_password text, p_host text,
                                               OUT status text, OUT token text, OUT wait integer,
                                               OUT argon2id_prefix text)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = trigtest, trigtest_crypto, pg_temp AS $$
DECLARE
    a accounts%ROWTYPE;
BEGIN
    SELECT * INTO a FROM accounts WHERE login = p_login FOR UPDATE;
    IF NOT FOUND THEN
        status := 'unknown';
        RETURN;
    END IF;
    wait := wait_seconds(a.failures, a.last_failure);
    IF wait > 0 THEN
        status := 'slowed';
        RETURN;
    END IF;
    IF a.argon2id_prefix IS NOT NULL THEN
        status := 'argon2id';
        argon2id_prefix := a.argon2id_prefix;
        RETURN;
    END IF;
    IF crypt(coalesce(p_password, ''), a.password_hash) IS DISTINCT FROM a.password_hash THEN
        UPDATE accounts SET failures = failures + 1, last_failure = clock_timestamp() WHERE id = a.id;
        status := 'wrong';
        RETURN;
    END IF;
    UPDATE accounts SET failures = 0, last_failure = NULL WHERE id = a.id AND failures <> 0;
    status := 'ok';
    token := open_session(a.id, p_host);
END
$$;

-- The second step for a moved account: the client has run Argon2id over the password with the
-- prefix's salt and costs. On success the account gets an ordinary hash of the password.
CREATE OR REPLACE FUNCTION trigtest_api.log_in_moved(p_login text, p_password text, p_digest text,
                                                     p_host text, OUT status text, OUT token text,
                                                     OUT wait integer)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = trigtest, trigtest_crypto, pg_temp AS $$
DECLARE
    a accounts%ROWTYPE;
BEGIN
    SELECT * INTO a FROM accounts WHERE login = p_login FOR UPDATE;
    IF NOT FOUND OR a.argon2id_prefix IS NULL THEN
        status := CASE WHEN FOUND THEN 'wrong' ELSE 'unknown' END;
        RETURN;
    END IF;
    wait := wait_seconds(a.failures, a.last_failure);
    IF wait > 0 THEN
        status := 'slowed';
        RETURN;
    END IF;
    IF crypt(coalesce(p_digest, ''), a.password_hash) IS DISTINCT FROM a.password_hash THEN
        UPDATE accounts SET failures = failures + 1, last_failure = clock_timestamp() WHERE id = a.id;
        status := 'wrong';
        RETURN;
    END IF;
    UPDATE accounts
    SET password_hash = crypt(p_password, gen_salt('bf', (SELECT bf_cost FROM settings))),
        argon2id_prefix = NULL, failures = 0, last_failure = NULL
    WHERE id = a.id;
    status := 'ok';
    token := open_session(a.id, p_host);
END
$$;

-- The server draws the variant and remembers it; only the attempt's id and number go back.
CREATE OR REPLACE FUNCTION trigtest_api.start_attempt(p_token text, p_host text, OUT attempt bigint,
                                                      OUT variant integer)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = trigtest, trigtest_crypto, pg_temp AS $$
DECLARE
    student bigint := session_account(p_token);
BEGIN
    variant := 1 + floor(random() * 5)::integer;
    INSERT INTO attempts (account_id, host, variant) VALUES (student, coalesce(p_host, ''), variant)
    RETURNING id INTO attempt;
END
$$;

-- status 'graded' with the score, the errors ("3,6,") and the grade; 'finished' when the attempt
-- was graded before (nothing changes). An attempt this student did not start is refused.
CREATE OR REPLACE FUNCTION trigtest_api.finish_attempt(p_token text, p_attempt bigint, p_boxes text,
                                                       OUT status text, OUT score integer,
                                                       OUT errors text, OUT grade text)
LANGUAGE plpgsql SECURITY DEFINER SET search_path = trigtest, trigtest_crypto, pg_temp AS $$
DECLARE
    student bigint := session_account(p_token);
    t attempts%ROWTYPE;
BEGIN
    SELECT * INTO t FROM attempts WHERE id = p_attempt AND account_id = student AND NOT imported FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'no such attempt of this student' USING ERRCODE = '42501';
    END IF;
    IF t.finished_at IS NOT NULL THEN
        status := 'finished';
        RETURN;
    END IF;
    IF p_boxes IS NULL OR p_boxes !~ '^[01]{21}$' THEN
        RAISE EXCEPTION 'a sheet is 21 boxes' USING ERRCODE = '22023';
    END IF;
    SELECT s.score, s.errors, s.grade INTO score, errors, grade FROM score_sheet(t.variant, p_boxes) s;
    UPDATE attempts
    SET finished_at = clock_timestamp(), boxes = p_boxes, score = finish_attempt.score,
        errors = finish_attempt.errors, grade = finish_attempt.grade
    WHERE id = t.id;
    status := 'graded';
END
$$;

-- The student's own grades, oldest first.
CREATE OR REPLACE FUNCTION trigtest_api.own_grades(p_token text) RETURNS SETOF text
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = trigtest, trigtest_crypto, pg_temp AS $$
DECLARE
    student bigint := session_account(p_token);
BEGIN
    RETURN QUERY SELECT a.grade FROM attempts a
                 WHERE a.account_id = student AND a.grade IS NOT NULL ORDER BY a.id;
END
$$;

CREATE OR REPLACE FUNCTION trigtest_api.log_out(p_token text) RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = trigtest, trigtest_crypto, pg_temp AS $$
    DELETE FROM sessions WHERE token_digest = digest(coalesce(p_token, ''), 'sha256')
$$;

-- The teacher's: a new password for a student, who may log in with it at once.
CREATE OR REPLACE FUNCTION trigtest_api.set_student_password(p_login text, p_password text) RETURNS text
LANGUAGE plpgsql SECURITY DEFINER SET search_path = trigtest, trigtest_crypto, pg_temp AS $$
BEGIN
    IF coalesce(p_password, '') = '' THEN
        RETURN 'empty';
    END IF;
    UPDATE accounts
    SET password_hash = crypt(p_password, gen_salt('bf', (SELECT bf_cost FROM settings))),
        argon2id_prefix = NULL, failures = 0, last_failure = NULL
    WHERE login = p_login;
    IF FOUND THEN
        RETURN 'changed';
    END IF;
    RETURN 'unknown';
END
$$;

-- The teacher's tables: every account without its hash, and every finished attempt.
CREATE OR REPLACE VIEW trigtest_api.students AS
    SELECT a.login, a.surname, a.first_name, a.registered_at FROM trigtest.accounts a;

CREATE OR REPLACE VIEW trigtest_api.results AS
    SELECT t.id AS attempt, a.login, a.surname, a.first_name, t.host, t.variant, t.started_at,
           t.finished_at, t.boxes, t.score, t.errors, t.grade, t.imported
    FROM trigtest.attempts t JOIN trigtest.accounts a ON a.id = t.account_id
    WHERE t.grade IS NOT NULL;

-- Each function and view granted by name; everything else stays the owner's.
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA trigtest FROM PUBLIC;
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA trigtest_api FROM PUBLIC;
REVOKE ALL ON ALL TABLES IN SCHEMA trigtest_api FROM PUBLIC;
GRANT USAGE ON SCHEMA trigtest_api TO trigtest_student, trigtest_teacher;
GRANT EXECUTE ON FUNCTION trigtest_api.register(text, text, text, text),
                          trigtest_api.log_in(text, text, text),
                          trigtest_api.log_in_moved(text, text, text, text),
                          trigtest_api.start_attempt(text, text),
                          trigtest_api.finish_attempt(text, bigint, text),
                          trigtest_api.own_grades(text),
                          trigtest_api.log_out(text)
      TO trigtest_student;
GRANT EXECUTE ON FUNCTION trigtest_api.set_student_password(text, text) TO trigtest_teacher;
GRANT SELECT ON trigtest_api.students, trigtest_api.results TO trigtest_teacher;
