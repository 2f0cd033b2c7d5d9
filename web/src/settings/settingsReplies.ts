// The answers of the account, update and settings commands, as the screens read them.
import {
  readBoolean,
  readOneOf,
  readRecord,
  readText,
  type ReplyReader,
} from '../bridge/replyReader';

// An upgrade the maker offers. The download link stays with the shell, which opens it itself.
export interface Upgrade {
  version: string;
  // The release notes.
  prompt: string;
  // The upgrade is mandatory: its dialog cannot be dismissed.
  force: boolean;
}

export interface UpdateCheck {
  currentVersion: string;
  upgrade: Upgrade | null;
}

export const readUpdateCheck: ReplyReader<UpdateCheck> = (reply) => {
  const r = readRecord(reply);
  const currentVersion = readText(r?.currentVersion);
  if (!r || currentVersion === null) return undefined;
  if (r.upgrade === null) return { currentVersion, upgrade: null };
  const u = readRecord(r.upgrade);
  const version = readText(u?.version);
  const force = readBoolean(u?.force);
  if (version === null || force === null) return undefined;
  return { currentVersion, upgrade: { version, prompt: readText(u?.prompt) ?? '', force } };
};

// telemetry_settings and telemetry_set_enabled: whether usage statistics are sent.
export const readTelemetryEnabled: ReplyReader<boolean> = (reply) =>
  readBoolean(readRecord(reply)?.enabled) ?? undefined;

// Whether this program is the one the desktop opens PDF files with.
const DEFAULT_PDF_STATUSES = ['default', 'other', 'unknown'] as const;

export type DefaultPdfStatus = (typeof DEFAULT_PDF_STATUSES)[number];

export const readDefaultPdfStatus: ReplyReader<DefaultPdfStatus> = (reply) =>
  readOneOf(reply, DEFAULT_PDF_STATUSES) ?? undefined;
