import './app.css';
import { createRoot } from 'react-dom/client';
import { handOverLaunchPicture } from './app/document/launchPicture';
import { App } from './app/workbench/App';
import { markOpening } from './pdf/openingMarks';
import { startPdfWorker } from './pdf/pdfDocuments';

markOpening('script-start');
startPdfWorker();
handOverLaunchPicture();

const root = document.getElementById('root');
if (!root) throw new Error('index.html has no #root element');
createRoot(root).render(<App />);
