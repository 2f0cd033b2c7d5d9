// What sending the prepared material will do, said before the user confirms it: how many
// candidates the AI will judge, whether it also looks for missed marks, and the candidates it
// will not judge (never to be taken as safe to remove).
import type { Manifest } from './aiReplies';

export interface SendOutlook {
  will: string;
  warning: string | null;
}

export function sendOutlook(manifest: Manifest): SendOutlook {
  const candidates = manifest.candidateCount ?? 0;
  const unjudged = Math.min(manifest.unreviewedCandidateCount ?? 0, candidates);
  const judged = candidates - unjudged;
  const images = manifest.imageCount ?? 0;
  const looks = manifest.mode === 'review_and_discover' && images > 0;
  let will: string;
  if (judged > 0) {
    will = `发送后，AI 将判断 ${judged} 个候选是否为水印`;
    if (looks) will += `，并在 ${images} 张页面图片中查找遗漏的水印`;
  } else if (looks) {
    will = `发送后，AI 只在 ${images} 张页面图片中查找遗漏的水印，不判断候选`;
  } else {
    will = '材料中没有可交给 AI 判断的候选，发送后不会得到判断';
  }
  const warning =
    unjudged > 0 ? `其中 ${unjudged} 个候选 AI 不会判断，请自行确认，不要当作可以去除。` : null;
  return { will: `${will}。`, warning };
}
