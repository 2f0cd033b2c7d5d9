// The answer of a watermark step whose only news is that it was done: an object, whatever it holds.
import { readRecord, type ReplyReader } from '../../bridge/replyReader';

export const readDone: ReplyReader<Record<string, unknown>> = (reply) =>
  readRecord(reply) ?? undefined;
